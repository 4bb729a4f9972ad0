#pragma once
// The serial transport over termios, and the list of the machine's serial ports. Despite its
// name it has no thread of its own: received bytes move from the driver into the receive ring
// whenever the user asks how many are waiting or reads.

#include <string>
#include <vector>

#include "CommChannelBase.h"

namespace zkt {

class TSCommThread : public TCommChannelBase {
public:
    TSCommThread() = default;
    ~TSCommThread() override { Close(); }
    TSCommThread(const TSCommThread&) = delete;
    TSCommThread& operator=(const TSCommThread&) = delete;

    bool IsOpen() override { return handle_ >= 0; }
    // false closes the port; true reopens the stored port at 57600 baud with the stored ring size.
    void SetOpen(bool value) override;
    // Moves what the driver holds into the ring first.
    int InCount() override;
    std::string GetPortName() override { return portName_; }
    void SetPortName(const std::string& name) override { portName_ = name; }
    // Writes at once, so flush is ignored.
    void Write(const void* buffer, int count, bool flush) override;
    // Raises nothing: success shows in IsOpen, a failure in GetLastError.
    void Open(const std::string& port, const std::string& extra, uint32_t param, int bufSize) override;

    // Opens the device for exclusive use, 8N1 without flow control, DTR and RTS off.
    void OpenPort(const std::string& deviceName, uint32_t baudRate, int bufSize);
    // Moves the bytes the driver holds into the ring, as far as it has room.
    void FillBuffer();

    // Bytes the line delivers per millisecond, generously: Round(baud / 10000) + 1.
    int CharsPerMs() const { return charsPerMs_; }

protected:
    void WaitForBytes(int missing) override;
    std::string TimeoutText() const override { return "Time out on " + portName_; }

private:
    void Close();
    // The set-up step that failed, or nullptr when the line is ready.
    const char* SetUpLine(uint32_t baudRate);

    int handle_ = -1;
    int charsPerMs_ = 0;
};

// Registers TSCommThread as the transport kind "COM"; the tool calls it at start, after the USB one.
void RegisterSComm();

// The serial ports (ttyS*, ttyUSB*, ttyACM* of /sys/class/tty) that can be opened for exclusive
// use at this moment, as device paths in /dev; a port held by another channel is left out.
std::vector<std::string> GetCommPorts();
// The same over other folders.
std::vector<std::string> ListCommPorts(const std::string& classFolder, const std::string& deviceFolder);

}  // namespace zkt
