#pragma once
// The input/output test window's commands without the window: each command's code and parameter
// bytes as the logger takes them, and the way each reaches the logger through the controller's
// link.

#include <cstdint>

#include "EcuCommands.h"

namespace zkt {

class TControllerLink;

// cmdSetOutputMode: u8 output index, u8 mode code (0 inactive or low, 1 active or high, 2 normal:
// the logger drives the output).
TCommRecord OutputModeCommand(int output, uint8_t mode);
// cmdSetPwm: u8 output number (the model's PWM channel offset plus the output index), u16 duty
// 0..1024.
TCommRecord PwmCommand(int pwmChannelOffset, int output, uint16_t duty);
// cmdPause while paused, else cmdUnpause; no parameters.
TCommRecord PauseCommand(bool paused);

// The mode and duty commands: sent at once while polling is paused, otherwise queued for the
// polling thread, which sends them between polls.
void SendOrQueue(TControllerLink& link, const TCommRecord& command);
// The pause commands: always queued.
void Queue(TControllerLink& link, const TCommRecord& command);
// The digital input states, one bit per input: polling is paused for the one command and its
// reply byte, and resumed however the exchange ends.
uint8_t ReadDigitalInputs(TControllerLink& link);

}  // namespace zkt
