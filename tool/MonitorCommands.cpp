/*
 * Builds each command as a code plus parameter bytes and passes it to the controller link in one
 * of two ways: staged in the link's parameter stream for SendOrQueue, or queued together with its
 * data.
 */
#include "MonitorCommands.h"

#include "CommPause.h"
#include "ECUClassesLink.h"

namespace zkt {

TCommRecord OutputModeCommand(int output, uint8_t mode)
{
    return {{static_cast<uint8_t>(output), mode}, cmdSetOutputMode};
}

TCommRecord PwmCommand(int pwmChannelOffset, int output, uint16_t duty)
{
    // The duty goes low byte first; for example, offset 8, output 2 and duty 1024 (0x0400) give
    // the bytes 10, 0x00 and 0x04.
    return {
        {static_cast<uint8_t>(pwmChannelOffset + output), static_cast<uint8_t>(duty), static_cast<uint8_t>(duty >> 8)},
        cmdSetPwm};
}

TCommRecord PauseCommand(bool paused) { return {{}, paused ? cmdPause : cmdUnpause}; }

void SendOrQueue(TControllerLink& link, const TCommRecord& command)
{
    TMemoryStream& stage = link.ParamStream();
    // The parameters are written from the start of the stage, and link.SendOrQueue is handed only
    // the code, so the bytes must be in place before that call.
    stage.SetPosition(0);
    stage.WriteBuffer(command.Data.data(), command.Data.size());
    link.SendOrQueue(command.Cmd);
}

void Queue(TControllerLink& link, const TCommRecord& command) { link.QueueCommand(command.Cmd, command.Data); }

uint8_t ReadDigitalInputs(TControllerLink& link)
{
    // Held until return, so polling stays paused across both the command and the read of its reply
    // byte.
    const TCommPause pause(link);
    // Sent at once: polling is paused.
    SendOrQueue(link, {{}, cmdReadDigitalInputs});
    uint8_t states = 0;
    link.Comm->Read(&states, 1);
    return states;
}

}  // namespace zkt
