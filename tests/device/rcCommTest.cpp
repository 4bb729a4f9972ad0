/*
 * Registers the USB and serial kinds, then a serial factory again under "hid"; CreateCommChannel
 * still returns a THIDComm for "Hid", so kind lookup ignores case and a later registration does
 * not replace an earlier one. A kind never registered, such as "LPT", yields nullptr.
 */
#include "rcComm.h"

#include <gtest/gtest.h>

#include "HIDComm.h"
#include "SComm.h"

namespace zkt {
namespace {

TEST(rcComm, KindsAreFoundWithoutCaseAndTheFirstRegistrationStays)
{
    RegisterHIDComm();
    RegisterSComm();
    RegisterCommClass([] { return std::make_shared<TSCommThread>(); }, "hid");

    ICommChannelPtr usb = CreateCommChannel("Hid", "USB", "");
    ASSERT_TRUE(std::dynamic_pointer_cast<THIDComm>(usb));
    EXPECT_FALSE(usb->IsOpen());
    EXPECT_TRUE(usb->IsUsb());

    ICommChannelPtr serial = CreateCommChannel("com", "/dev/ttyUSB7", "ignored");
    ASSERT_TRUE(std::dynamic_pointer_cast<TSCommThread>(serial));
    EXPECT_FALSE(serial->IsOpen());
    EXPECT_FALSE(serial->IsUsb());
    EXPECT_EQ(serial->GetPortName(), "/dev/ttyUSB7");
    EXPECT_EQ(serial->GetLastError(), "");  // not opened yet, so nothing failed

    EXPECT_EQ(CreateCommChannel("LPT", "x", ""), nullptr);
}

}  // namespace
}  // namespace zkt
