// Input devices beside the window's keyboard and mouse (motion controllers, gamepads): each is
// ticked and sends its events once per frame, before the worlds tick, through the application's
// message handler, which routes them to the local player with the controller id. A device that can
// vibrate offers a haptic device; the player controllers' haptic calls reach every such device.
#pragma once

#include "CoreMinimal.h"
#include "InputCoreTypes.h"
#include "Templates/SharedPointer.h"

// One haptic setting: frequency and amplitude, each 0..1 (0 amplitude: off).
struct FHapticFeedbackValues
{
	FHapticFeedbackValues() = default;
	FHapticFeedbackValues(float InFrequency, float InAmplitude) : Frequency(InFrequency), Amplitude(InAmplitude) {}
	float Frequency = 0.0f;
	float Amplitude = 0.0f;
};

class ENGINE_API IHapticDevice
{
public:
	virtual ~IHapticDevice() = default;
	// Hand is an EControllerHand value; devices ignore hands and controllers they do not have.
	virtual void SetHapticFeedbackValues(int32 ControllerId, int32 Hand, const FHapticFeedbackValues& Values) = 0;
	virtual void GetHapticFrequencyRange(float& MinFrequency, float& MaxFrequency) const
	{
		MinFrequency = 0.0f;
		MaxFrequency = 1.0f;
	}
	virtual float GetHapticAmplitudeScale() const { return 1.0f; }
};

// Where devices send their events. The engine's handler routes them to the local players; a
// button or an axis for a controller id no local player has is refused (false).
class ENGINE_API FGenericApplicationMessageHandler
{
public:
	virtual ~FGenericApplicationMessageHandler() = default;
	virtual bool OnControllerButtonPressed(FKey Key, int32 ControllerId, bool bIsRepeat);
	virtual bool OnControllerButtonReleased(FKey Key, int32 ControllerId, bool bIsRepeat);
	virtual bool OnControllerAnalog(FKey Key, int32 ControllerId, float AnalogValue);
};

class ENGINE_API IInputDevice
{
public:
	virtual ~IInputDevice() = default;
	virtual void Tick(float DeltaTime) = 0;
	// Sends this frame's button changes and analog values to the message handler.
	virtual void SendControllerEvents() = 0;
	virtual void SetMessageHandler(const TSharedRef<FGenericApplicationMessageHandler>& InMessageHandler) = 0;
	virtual IHapticDevice* GetHapticDevice() { return nullptr; }
	virtual bool IsGamepadAttached() const { return false; }
};

// The engine's message handler (routes to the local players).
ENGINE_API TSharedRef<FGenericApplicationMessageHandler> GetEngineMessageHandler();
// The input devices the engine ticks every frame. Registering gives the device the engine's
// message handler; a device registered twice is kept once.
ENGINE_API void RegisterInputDevice(const TSharedPtr<IInputDevice>& Device);
ENGINE_API void UnregisterInputDevice(const TSharedPtr<IInputDevice>& Device);
ENGINE_API const TArray<TSharedPtr<IInputDevice>>& GetRegisteredInputDevices();
// Ticks every registered device and lets it send its events (the engine does this each frame).
ENGINE_API void TickRegisteredInputDevices(float DeltaTime);
