#pragma once
// A stand-in for the hidapi library, linked into one test program ahead of the real one, so that
// our hidapi layer (HidDevice.cpp) makes its real calls against a bus with one simulated logger
// on it. The payload of every stream report the host writes goes to the logger; its answers come
// back as 64-byte input reports (payload length, then the payload), at most one per millisecond,
// as the logger's interrupt endpoint sends them.
//
// The bus also watches the rules hidapi sets its callers: only a read may run beside another
// call on a device, and a closed handle is never used again. Each breach fails the test when the
// stand-in goes, and so does a handle left open.
//
//   TSimLogger sim;
//   THidapiStandIn bus(sim);
//   THIDComm comm;  // over the program's hidapi controller, which now reaches the stand-in
//   comm.Open("USB", "", 0x04D80339, 4096);

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SimLink.h"
#include "SimLogger.h"

namespace zkt::test {

class THidapiStandIn {
public:
    // Puts a logger with these ids on the bus, plugged in and answered by sim, until destroyed.
    // One stand-in at a time.
    explicit THidapiStandIn(TSimLogger& sim, uint16_t vendorId = 0x04D8, uint16_t productId = 0x0339);
    ~THidapiStandIn();
    THidapiStandIn(const THidapiStandIn&) = delete;
    THidapiStandIn& operator=(const THidapiStandIn&) = delete;

    // Pulls the cable once the host has read afterReports more input reports (0: at once): reads
    // and writes on the open handle fail with -1 from then on, the reports not yet read are
    // lost, and the logger is no longer listed.
    void Unplug(int afterReports = 0);
    // Plugs the logger in again, under a new device path as the kernel gives it.
    void Plug();

    // Every report the host wrote, with the length it gave.
    std::vector<std::vector<uint8_t>> Written() const;
    // Handles opened and closed so far.
    int Opened() const;
    int Closed() const;

private:
    TSimLink link_;
};

}  // namespace zkt::test
