// The player input: the key, axis and touch state of one player, the legacy action and axis mappings,
// and the dispatch of each frame's input to a stack of input components. Tests and the scripted
// driver press and release keys through InputKey (or the Inject helpers) exactly as a device would.
#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"
#include "Containers/EnumAsByte.h"
#include "Framework/Commands/InputChord.h"
#include "InputCoreTypes.h"
#include "UObject/Object.h"
#include "PlayerInput.generated.h"

class APlayerController;
class UInputComponent;

// One key event as a device reports it.
struct ENGINE_API FInputKeyParams
{
	FInputKeyParams() = default;
	FInputKeyParams(FKey InKey, EInputEvent InEvent, double InDelta, bool bInGamepad = false)
		: Key(InKey), Event(InEvent), Delta(InDelta, 0.0, 0.0), bIsGamepadOverride(bInGamepad)
	{
	}
	FInputKeyParams(FKey InKey, const FVector& InDelta, float InDeltaTime, int32 InNumSamples)
		: Key(InKey), Event(IE_Axis), Delta(InDelta), DeltaTime(InDeltaTime), NumSamples(InNumSamples)
	{
	}

	bool IsGamepad() const { return bIsGamepadOverride || Key.IsGamepadKey(); }
	FVector GetDelta() const { return Delta; }

	FKey Key;
	TEnumAsByte<EInputEvent> Event = IE_Pressed;
	FVector Delta = FVector::ZeroVector;
	float DeltaTime = 1.0f / 60.0f;
	int32 NumSamples = 1;
	bool bIsGamepadOverride = false;
};

// A legacy action mapping: a key (with required modifiers) that drives a named action.
USTRUCT(BlueprintType)
struct ENGINE_API FInputActionKeyMapping
{
	GENERATED_BODY()

	FInputActionKeyMapping() = default;
	FInputActionKeyMapping(FName InActionName, FKey InKey, bool bInShift = false, bool bInCtrl = false, bool bInAlt = false, bool bInCmd = false)
		: ActionName(InActionName), Key(InKey), bShift(bInShift), bCtrl(bInCtrl), bAlt(bInAlt), bCmd(bInCmd)
	{
	}
	bool operator==(const FInputActionKeyMapping& O) const
	{
		return ActionName == O.ActionName && Key == O.Key && bShift == O.bShift && bCtrl == O.bCtrl && bAlt == O.bAlt && bCmd == O.bCmd;
	}

	UPROPERTY(EditAnywhere)
	FName ActionName;
	UPROPERTY(EditAnywhere)
	FKey Key;
	UPROPERTY(EditAnywhere)
	bool bShift = false;
	UPROPERTY(EditAnywhere)
	bool bCtrl = false;
	UPROPERTY(EditAnywhere)
	bool bAlt = false;
	UPROPERTY(EditAnywhere)
	bool bCmd = false;
};

// A legacy axis mapping: a key whose value, times Scale, adds to a named axis.
USTRUCT(BlueprintType)
struct ENGINE_API FInputAxisKeyMapping
{
	GENERATED_BODY()

	FInputAxisKeyMapping() = default;
	FInputAxisKeyMapping(FName InAxisName, FKey InKey, float InScale = 1.0f) : AxisName(InAxisName), Key(InKey), Scale(InScale) {}
	bool operator==(const FInputAxisKeyMapping& O) const { return AxisName == O.AxisName && Key == O.Key && Scale == O.Scale; }

	UPROPERTY(EditAnywhere)
	FName AxisName;
	UPROPERTY(EditAnywhere)
	FKey Key;
	UPROPERTY(EditAnywhere)
	float Scale = 1.0f;
};

// How an axis key's reported value becomes the value that mappings read: values within the dead
// zone are 0 (the rest is stretched to fill the range), raised to the exponent, times the
// sensitivity, inverted when asked. Mouse movement arrives in pixels and its sensitivity turns it
// into input units.
USTRUCT(BlueprintType)
struct ENGINE_API FInputAxisProperties
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	float DeadZone = 0.2f;
	UPROPERTY(EditAnywhere)
	float Sensitivity = 1.0f;
	UPROPERTY(EditAnywhere)
	float Exponent = 1.0f;
	UPROPERTY(EditAnywhere)
	bool bInvert = false;
};

USTRUCT(BlueprintType)
struct ENGINE_API FInputAxisConfigEntry
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FName AxisKeyName;
	UPROPERTY(EditAnywhere)
	FInputAxisProperties AxisProperties;
};

// The state of one key for this player.
struct FKeyState
{
	// Value as reported (axis value, or 1/0 for a button).
	FVector RawValue = FVector::ZeroVector;
	// The value bindings see this frame.
	FVector Value = FVector::ZeroVector;
	bool bDown = false;
	// Taken by a consuming binding this frame.
	bool bConsumed = false;
	// Ignored by enhanced mappings until released (keys held while the mappings changed).
	bool bIgnoredUntilRelease = false;
	// Events since the last processed frame, by EInputEvent.
	uint8 EventCounts[IE_MAX] = {};
	// Events of the frame being processed.
	uint8 FrameEventCounts[IE_MAX] = {};
	// Seconds the key has been held.
	float DownTime = 0.0f;
	// Axis deltas gathered since the last frame (mouse movement); reset each frame.
	FVector SampledDelta = FVector::ZeroVector;
	bool bSampled = false;
};

UCLASS(Transient)
class ENGINE_API UPlayerInput : public UObject
{
	GENERATED_BODY()
public:
	UPlayerInput();

	// Device input. False when the key is not known.
	virtual bool InputKey(const FInputKeyParams& Params);
	virtual bool InputTouch(uint32 Handle, ETouchType::Type Type, const FVector2D& TouchLocation, float Force, uint32 TouchpadIndex = 0);
	// A gesture key (Gesture_Pinch, Gesture_Rotate, Gesture_Flick) begins (IE_Pressed), changes
	// (IE_Repeat) or ends (IE_Released) with a value: a pinch's scale since it began, a rotation in
	// degrees since it began, a flick's direction in degrees. False for another key or event, or a
	// value that is not finite. Two fingers on the screen make a pinch and a rotation by themselves;
	// the first finger lifted within FlickMaxSeconds of its press, FlickMinDistance pixels or more
	// from where it came down (no second finger meanwhile), makes a flick.
	virtual bool InputGesture(const FKey& Gesture, EInputEvent Event, float Value);
	static constexpr float FlickMaxSeconds = 0.25f;
	static constexpr float FlickMinDistance = 30.0f;

	// Injection helpers: the same paths as device input.
	void InjectKeyPress(const FKey& Key) { InputKey(FInputKeyParams(Key, IE_Pressed, 1.0)); }
	void InjectKeyRelease(const FKey& Key) { InputKey(FInputKeyParams(Key, IE_Released, 0.0)); }
	// Sets an axis key (a stick, a trigger or mouse movement) to a value.
	void InjectAxisValue(const FKey& Key, const FVector& Value) { InputKey(FInputKeyParams(Key, Value, 1.0f / 60.0f, 1)); }

	// Runs one frame of input over the components (index 0 is the lowest priority).
	virtual void ProcessInputStack(const TArray<UInputComponent*>& InputComponentStack, float DeltaTime, bool bGamePaused);
	// Releases every held key (their release events reach the bindings in the next frame).
	virtual void FlushPressedKeys();

	// Key queries.
	bool IsPressed(const FKey& Key) const;
	bool WasJustPressed(const FKey& Key) const;
	bool WasJustReleased(const FKey& Key) const;
	float GetKeyValue(const FKey& Key) const;
	float GetRawKeyValue(const FKey& Key) const;
	FVector GetVectorKeyValue(const FKey& Key) const;
	FVector GetRawVectorKeyValue(const FKey& Key) const;
	float GetTimeDown(const FKey& Key) const;
	bool IsShiftPressed() const { return IsPressed(EKeys::LeftShift) || IsPressed(EKeys::RightShift); }
	bool IsCtrlPressed() const { return IsPressed(EKeys::LeftControl) || IsPressed(EKeys::RightControl); }
	bool IsAltPressed() const { return IsPressed(EKeys::LeftAlt) || IsPressed(EKeys::RightAlt); }
	bool IsCmdPressed() const { return IsPressed(EKeys::LeftCommand) || IsPressed(EKeys::RightCommand); }
	// Key's value after its axis properties (the input settings' AxisConfig); keys without
	// properties keep their value.
	FVector MassageAxisInput(const FKey& Key, const FVector& RawValue) const;
	const FKeyState* GetKeyState(const FKey& Key) const { return KeyStateMap.Find(Key); }
	FKeyState* GetKeyState(const FKey& Key) { return KeyStateMap.Find(Key); }
	const TMap<FKey, FKeyState>& GetKeyStateMap() const { return KeyStateMap; }

	// Touches: screen position in X, Y and pressure in Z (0 when the finger is up).
	FVector Touches[ETouchIndex::MAX_TOUCHES];

	// Legacy mappings. Edit the arrays, then ForceRebuildingKeyMaps.
	UPROPERTY()
	TArray<FInputActionKeyMapping> ActionMappings;
	UPROPERTY()
	TArray<FInputAxisKeyMapping> AxisMappings;
	void AddActionMapping(const FInputActionKeyMapping& KeyMapping);
	void RemoveActionMapping(const FInputActionKeyMapping& KeyMapping);
	void AddAxisMapping(const FInputAxisKeyMapping& KeyMapping);
	void RemoveAxisMapping(const FInputAxisKeyMapping& KeyMapping);
	// Rebuilds the name-to-key tables; with bRestoreDefaults the mappings return to those the player
	// input was created with.
	void ForceRebuildingKeyMaps(bool bRestoreDefaults = false);
	const TArray<FInputActionKeyMapping>& GetKeysForAction(FName ActionName) const;
	const TArray<FInputAxisKeyMapping>& GetKeysForAxis(FName AxisName) const;

	APlayerController* GetOuterAPlayerController() const;

protected:
	// Hook for subclasses: runs before the legacy bindings of each frame (enhanced input evaluates its
	// actions here). Keys a subclass consumes are marked in KeyStateMap.
	virtual void EvaluateInputDelegates(const TArray<UInputComponent*>& InputComponentStack, float DeltaTime, bool bGamePaused);
	// Moves the gathered events into the frame and computes each key's value.
	void EvaluateKeyMapState(float DeltaTime, bool bGamePaused);
	// Clears the frame's events after dispatch.
	void FinishFrame();

	TMap<FKey, FKeyState> KeyStateMap;

private:
	void EnsureKeyMaps() const;
	bool KeyHasEvent(const FKey& Key, EInputEvent Event) const;
	bool ChordMatches(const FInputChord& Chord) const;
	bool ActionMappingMatches(const FInputActionKeyMapping& Mapping) const;

	TArray<FInputActionKeyMapping> DefaultActionMappings;
	TArray<FInputAxisKeyMapping> DefaultAxisMappings;
	mutable TMap<FName, TArray<FInputActionKeyMapping>> ActionKeyMap;
	mutable TMap<FName, TArray<FInputAxisKeyMapping>> AxisKeyMap;
	mutable bool bKeyMapsBuilt = false;
	bool bDefaultsCaptured = false;
	// The input settings' axis properties, by key name.
	TMap<FName, FInputAxisProperties> AxisProperties;
	TArray<uint32> TouchEventsThisFrame;

	// The first two fingers' pinch and rotation, from their distance and direction when both came
	// down; the time a flick of the first finger has taken.
	void DetectGestures(float DeltaTime);
	bool bFlickCandidate = false;
	float FlickSeconds = 0.0f;
	FVector2D FlickStart = FVector2D::ZeroVector;
	bool bTwoFingerGesture = false;
	double GestureAnchorDistance = 0.0;
	double GestureAnchorAngle = 0.0;
};
