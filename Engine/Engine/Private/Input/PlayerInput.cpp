/*
 * Turns key, touch and gesture events into per-frame key states and calls the input bindings that
 * match them. InputKey, InputTouch and InputGesture record into KeyStateMap as events arrive;
 * ProcessInputStack then runs once per frame, derives gestures, latches what was gathered and
 * dispatches to the component stack from the top down. Pending counts (EventCounts) are kept apart
 * from this frame's counts (FrameEventCounts), so events raised during dispatch wait for the next
 * frame. Action and axis names reach their keys through lookup maps that are rebuilt after the
 * mapping lists change.
 */
#include "GameFramework/PlayerInput.h"

#include "Components/InputComponent.h"
#include "GameFramework/InputSettings.h"
#include "GameFramework/PlayerController.h"

#include <functional>

namespace
{
	// Mouse movement arrives as deltas: their sum over a frame is the frame's value.
	bool IsDeltaAxis(const FKey& Key)
	{
		return Key == EKeys::MouseX || Key == EKeys::MouseY || Key == EKeys::Mouse2D || Key == EKeys::MouseWheelAxis;
	}
}

UPlayerInput::UPlayerInput()
{
	for (FVector& Touch : Touches)
	{
		Touch = FVector::ZeroVector;
	}
	// The class default object takes no mappings from the settings. Other instances copy them, so
	// later edits here leave the settings object alone, and keep a second copy for
	// ForceRebuildingKeyMaps to restore.
	if (!HasAnyFlags(RF_ClassDefaultObject))
	{
		if (UInputSettings* Settings = UInputSettings::GetInputSettings())
		{
			ActionMappings = Settings->ActionMappings;
			AxisMappings = Settings->AxisMappings;
			for (const FInputAxisConfigEntry& Entry : Settings->AxisConfig)
			{
				AxisProperties.Add(Entry.AxisKeyName, Entry.AxisProperties);
			}
		}
		DefaultActionMappings = ActionMappings;
		DefaultAxisMappings = AxisMappings;
		bDefaultsCaptured = true;
	}
}

APlayerController* UPlayerInput::GetOuterAPlayerController() const
{
	return Cast<APlayerController>(GetOuter());
}

bool UPlayerInput::InputKey(const FInputKeyParams& Params)
{
	if (Params.Key.GetFName().IsNone())
	{
		return false;
	}
	const int32 Event = static_cast<int32>(Params.Event.GetValue());
	// Event indexes EventCounts below, so it must be in range. A NaN is refused because it would
	// spoil every later sum in SampledDelta.
	if (Event < 0 || Event >= IE_MAX || Params.Delta.ContainsNaN())
	{
		return false;
	}
	FKeyState& State = KeyStateMap.FindOrAdd(Params.Key);
	switch (Params.Event.GetValue())
	{
	case IE_Pressed:
	case IE_Repeat:
	case IE_DoubleClick:
		State.bDown = true;
		// A press that carries no amount counts as fully pressed, 1 on X.
		State.RawValue = Params.Delta.IsNearlyZero() ? FVector(1.0, 0.0, 0.0) : Params.Delta;
		break;
	case IE_Released:
		State.bDown = false;
		State.RawValue = FVector::ZeroVector;
		break;
	case IE_Axis:
		if (IsDeltaAxis(Params.Key))
		{
			// Several moves can arrive before the next frame: deltas of 3 and 4 add up to 7. Other
			// axes report a position, so there the latest value replaces the one before.
			State.SampledDelta += Params.Delta;
			State.bSampled = true;
		}
		else
		{
			State.RawValue = Params.Delta;
			// An analog axis counts as down whenever it is away from zero; this sets no pressed or
			// released count.
			State.bDown = !Params.Delta.IsNearlyZero();
		}
		break;
	default:
		break;
	}
	// The count is a uint8, so it stops at 255; wrapping to 0 would read as no event at all.
	if (State.EventCounts[Event] < 255)
	{
		++State.EventCounts[Event];
	}
	return Params.Key.IsValid();
}

// Stores the finger's position in Touches and passes the event on to InputKey as that finger's
// touch key. Z holds the force and doubles as the down flag: above 0 while the finger touches, 0
// once it has lifted. DetectGestures relies on this.
bool UPlayerInput::InputTouch(uint32 Handle, ETouchType::Type Type, const FVector2D& TouchLocation, float Force, uint32 TouchpadIndex)
{
	(void)TouchpadIndex;
	if (Handle >= ETouchIndex::MAX_TOUCHES || TouchLocation.ContainsNaN() || !FMath::IsFinite(Force))
	{
		return false;
	}
	const FKey TouchKey = EKeys::TouchKeyForIndex(static_cast<int32>(Handle));
	if (Type == ETouchType::Began)
	{
		// Only finger 0 can flick, and another finger landing cancels the attempt. FlickSeconds is
		// advanced by DetectGestures, so a touch that begins and ends between two frames measures
		// 0 seconds.
		bFlickCandidate = Handle == 0;
		FlickSeconds = 0.0f;
		FlickStart = TouchLocation;
	}
	else if (Type == ETouchType::Ended && Handle == 0 && bFlickCandidate)
	{
		bFlickCandidate = false;
		const FVector2D Swipe = TouchLocation - FlickStart;
		if (FlickSeconds <= FlickMaxSeconds && Swipe.Size() >= double(FlickMinDistance))
		{
			// The angle in degrees from the X axis: a swipe of (50, 0) gives 0 and one of (0, 50)
			// gives 90.
			const float Direction = float(FMath::RadiansToDegrees(FMath::Atan2(Swipe.Y, Swipe.X)));
			// Press and release go in together, so the flick is seen for a single frame. The press
			// must come first: InputGesture keeps the value of a release only when a press is
			// already pending.
			InputGesture(EKeys::Gesture_Flick, IE_Pressed, Direction);
			InputGesture(EKeys::Gesture_Flick, IE_Released, Direction);
		}
	}
	switch (Type)
	{
	case ETouchType::Began:
		Touches[Handle] = FVector(TouchLocation.X, TouchLocation.Y, Force > 0.0f ? Force : 1.0f);
		if (TouchKey.IsValid())
		{
			InputKey(FInputKeyParams(TouchKey, IE_Pressed, 1.0));
		}
		break;
	case ETouchType::Ended:
		Touches[Handle] = FVector(TouchLocation.X, TouchLocation.Y, 0.0);
		if (TouchKey.IsValid())
		{
			InputKey(FInputKeyParams(TouchKey, IE_Released, 0.0));
		}
		break;
	default:
		// A move keeps the force known from the start of the touch; a finger with none stored is
		// taken as down with force 1.
		Touches[Handle] = FVector(TouchLocation.X, TouchLocation.Y, Touches[Handle].Z > 0.0 ? Touches[Handle].Z : 1.0);
		if (TouchKey.IsValid())
		{
			InputKey(FInputKeyParams(TouchKey, IE_Repeat, 1.0));
		}
		break;
	}
	TouchEventsThisFrame.Add(Handle);
	return true;
}

bool UPlayerInput::InputGesture(const FKey& Gesture, EInputEvent Event, float Value)
{
	if (!Gesture.IsGesture() || !FMath::IsFinite(Value) || (Event != IE_Pressed && Event != IE_Repeat && Event != IE_Released))
	{
		return false;
	}
	FKeyState& State = KeyStateMap.FindOrAdd(Gesture);
	State.bDown = Event != IE_Released;
	// An ended gesture reads 0, unless it began since the last frame (a flick): then its value
	// stands for that frame.
	const bool bKeepValue = State.bDown || State.EventCounts[IE_Pressed] > 0;
	State.RawValue = FVector(bKeepValue ? double(Value) : 0.0, 0.0, 0.0);
	if (State.EventCounts[Event] < 255)
	{
		++State.EventCounts[Event];
	}
	return true;
}

// Follows fingers 0 and 1 to produce pinch and rotate, both measured against the distance and
// angle at which the gesture began. It must run before EvaluateKeyMapState, which latches the
// events raised here into the same frame.
void UPlayerInput::DetectGestures(float DeltaTime)
{
	if (bFlickCandidate && FMath::IsFinite(DeltaTime) && DeltaTime > 0.0f)
	{
		FlickSeconds += DeltaTime;
	}
	const bool bBothDown = Touches[0].Z > 0.0 && Touches[1].Z > 0.0;
	const FVector2D Between(Touches[1].X - Touches[0].X, Touches[1].Y - Touches[0].Y);
	const double Distance = Between.Size();
	const double Angle = FMath::RadiansToDegrees(FMath::Atan2(Between.Y, Between.X));
	if (!bTwoFingerGesture)
	{
		// Fingers on one spot give no scale to measure from.
		if (bBothDown && Distance >= 1.0)
		{
			bTwoFingerGesture = true;
			GestureAnchorDistance = Distance;
			GestureAnchorAngle = Angle;
			InputGesture(EKeys::Gesture_Pinch, IE_Pressed, 1.0f);
			InputGesture(EKeys::Gesture_Rotate, IE_Pressed, 0.0f);
		}
		return;
	}
	if (!bBothDown)
	{
		bTwoFingerGesture = false;
		InputGesture(EKeys::Gesture_Pinch, IE_Released, 0.0f);
		InputGesture(EKeys::Gesture_Rotate, IE_Released, 0.0f);
		return;
	}
	// Pinch is a ratio: fingers that began 200 apart and are now 300 apart give 1.5. The anchor is
	// at least 1, so the division is never by zero.
	InputGesture(EKeys::Gesture_Pinch, IE_Repeat, float(Distance / GestureAnchorDistance));
	// Unwinding keeps the turn continuous across the 180 degree seam: from 170 to -170 the
	// difference is -340, which becomes 20.
	InputGesture(EKeys::Gesture_Rotate, IE_Repeat, float(FMath::UnwindDegrees(Angle - GestureAnchorAngle)));
}

// Latches what arrived since the last call: pending counts move to the frame counts and each key
// gets the Value that the bindings read. Calling it twice in a frame would lose the first call's
// events, since the second overwrites the frame counts.
void UPlayerInput::EvaluateKeyMapState(float DeltaTime, bool bGamePaused)
{
	(void)bGamePaused;
	for (auto& Pair : KeyStateMap)
	{
		FKeyState& State = Pair.Value;
		for (int32 I = 0; I < IE_MAX; ++I)
		{
			State.FrameEventCounts[I] = State.EventCounts[I];
			State.EventCounts[I] = 0;
		}
		// Consumption lasts one frame only.
		State.bConsumed = false;
		if (State.bSampled)
		{
			State.Value = State.SampledDelta;
			State.SampledDelta = FVector::ZeroVector;
			State.bSampled = false;
		}
		else if (IsDeltaAxis(Pair.Key))
		{
			// A mouse that did not move must read 0 rather than repeat its last delta.
			State.Value = FVector::ZeroVector;
		}
		else if (!State.bDown && Pair.Key.IsGesture())
		{
			// An ended gesture reads its value only in the frame it began and ended in.
			State.Value = State.FrameEventCounts[IE_Pressed] > 0 ? State.RawValue : FVector::ZeroVector;
			State.RawValue = FVector::ZeroVector;
		}
		else if (!State.bDown && State.FrameEventCounts[IE_Pressed] > 0)
		{
			// Pressed and released within one frame: the key counts as down for this frame.
			State.Value = FVector(1.0, 0.0, 0.0);
		}
		else
		{
			// A held key or a steady stick sends no new event, so its last raw value is carried on
			// each frame.
			State.Value = State.RawValue;
		}
		if (!State.bDown)
		{
			State.bIgnoredUntilRelease = false;
		}
		// Includes the current frame, so a key first seen down in a 0.016 s frame already reads
		// 0.016.
		State.DownTime = State.bDown ? State.DownTime + DeltaTime : 0.0f;
	}
}

void UPlayerInput::EvaluateInputDelegates(const TArray<UInputComponent*>&, float, bool)
{
}

bool UPlayerInput::KeyHasEvent(const FKey& Key, EInputEvent Event) const
{
	if (Key == EKeys::AnyKey)
	{
		for (const auto& Pair : KeyStateMap)
		{
			if (!Pair.Value.bConsumed && Pair.Value.FrameEventCounts[Event] > 0)
			{
				return true;
			}
		}
		return false;
	}
	const FKeyState* State = KeyStateMap.Find(Key);
	return State != nullptr && !State->bConsumed && State->FrameEventCounts[Event] > 0;
}

// Exact match, unlike ActionMappingMatches: a chord of Ctrl+S does not fire while Shift is held
// too.
bool UPlayerInput::ChordMatches(const FInputChord& Chord) const
{
	return Chord.bShift == IsShiftPressed() && Chord.bCtrl == IsCtrlPressed() && Chord.bAlt == IsAltPressed() && Chord.bCmd == IsCmdPressed();
}

bool UPlayerInput::ActionMappingMatches(const FInputActionKeyMapping& Mapping) const
{
	// Required modifiers must be held; modifiers that are not required do not matter.
	return (!Mapping.bShift || IsShiftPressed()) && (!Mapping.bCtrl || IsCtrlPressed()) && (!Mapping.bAlt || IsAltPressed())
		&& (!Mapping.bCmd || IsCmdPressed());
}

// Runs one frame of input. The last component in the array is the top of the stack and goes first;
// keys it consumes are hidden from those below, and bBlockInput ends the walk.
void UPlayerInput::ProcessInputStack(const TArray<UInputComponent*>& InputComponentStack, float DeltaTime, bool bGamePaused)
{
	DetectGestures(DeltaTime);
	EvaluateKeyMapState(DeltaTime, bGamePaused);
	EvaluateInputDelegates(InputComponentStack, DeltaTime, bGamePaused);
	EnsureKeyMaps();

	// Handlers are gathered over the whole stack first and called afterwards, so that a handler that
	// changes the stack (possession, pushing a component) does not disturb this frame's dispatch.
	TArray<std::function<void()>> Calls;
	for (int32 Index = InputComponentStack.Num() - 1; Index >= 0; --Index)
	{
		UInputComponent* IC = InputComponentStack[Index];
		if (!IsValid(IC))
		{
			continue;
		}
		// Consumed keys are collected here and marked only after all of this component's bindings
		// are checked, so two bindings of one component can share a key.
		TArray<FKey> ToConsume;

		for (const FInputKeyBinding& B : IC->KeyBindings)
		{
			if ((bGamePaused && !B.bExecuteWhenPaused) || !B.KeyDelegate.IsBound())
			{
				continue;
			}
			if (KeyHasEvent(B.Chord.Key, B.KeyEvent.GetValue()) && ChordMatches(B.Chord))
			{
				const FKey Key = B.Chord.Key;
				// Copied by value, because an earlier handler may change the binding arrays before
				// this call runs.
				FInputBindingHandler Handler = B.KeyDelegate;
				Calls.Add([Handler, Key]() { Handler.Execute(Key); });
				if (B.bConsumeInput)
				{
					ToConsume.Add(Key);
				}
			}
		}

		for (const FInputActionBinding& B : IC->GetActionBindings())
		{
			if ((bGamePaused && !B.bExecuteWhenPaused) || !B.ActionDelegate.IsBound())
			{
				continue;
			}
			for (const FInputActionKeyMapping& Mapping : GetKeysForAction(B.ActionName))
			{
				if (KeyHasEvent(Mapping.Key, B.KeyEvent.GetValue()) && ActionMappingMatches(Mapping))
				{
					const FKey Key = Mapping.Key;
					FInputBindingHandler Handler = B.ActionDelegate;
					Calls.Add([Handler, Key]() { Handler.Execute(Key); });
					if (B.bConsumeInput)
					{
						ToConsume.Add(Key);
					}
					// One binding fires at most once per frame, even when two of its mapped keys
					// were pressed together.
					break;
				}
			}
		}

		for (FInputAxisBinding& B : IC->AxisBindings)
		{
			if (bGamePaused && !B.bExecuteWhenPaused)
			{
				continue;
			}
			float Value = 0.0f;
			for (const FInputAxisKeyMapping& Mapping : GetKeysForAxis(B.AxisName))
			{
				const FKeyState* State = KeyStateMap.Find(Mapping.Key);
				if (State != nullptr && !State->bConsumed)
				{
					// Keys mapped to one axis add up: with scales 1 and -1 on two keys, holding
					// both gives 0.
					Value += static_cast<float>(MassageAxisInput(Mapping.Key, State->Value).X) * Mapping.Scale;
					// Tests the value before the dead zone is applied, so a small stick movement
					// that yields 0 still consumes the key.
					if (B.bConsumeInput && !State->Value.IsNearlyZero())
					{
						ToConsume.Add(Mapping.Key);
					}
				}
			}
			// Written while gathering, so every handler called later already finds this frame's
			// axis values.
			B.AxisValue = Value;
			if (B.AxisDelegate && (!B.bHasObject || B.Object.IsValid()))
			{
				std::function<void(float)> Fn = B.AxisDelegate;
				TWeakObjectPtr<UObject> Obj = B.Object;
				const bool bHasObject = B.bHasObject;
				Calls.Add([Fn, Obj, bHasObject, Value]() {
					// Checked again at call time, since a handler that ran earlier in the list may
					// have destroyed the object.
					if (!bHasObject || Obj.IsValid())
					{
						Fn(Value);
					}
				});
			}
		}

		for (FInputAxisKeyBinding& B : IC->AxisKeyBindings)
		{
			if (bGamePaused && !B.bExecuteWhenPaused)
			{
				continue;
			}
			const FKeyState* State = KeyStateMap.Find(B.AxisKey);
			// A binding to a key directly reads the latched value; the dead zone, sensitivity and
			// scale of MassageAxisInput play no part.
			const float Value = (State != nullptr && !State->bConsumed) ? static_cast<float>(State->Value.X) : 0.0f;
			B.AxisValue = Value;
			if (B.bConsumeInput && State != nullptr && !State->Value.IsNearlyZero())
			{
				ToConsume.Add(B.AxisKey);
			}
			if (B.AxisDelegate && (!B.bHasObject || B.Object.IsValid()))
			{
				std::function<void(float)> Fn = B.AxisDelegate;
				Calls.Add([Fn, Value]() { Fn(Value); });
			}
		}

		for (const FInputTouchBinding& B : IC->TouchBindings)
		{
			if ((bGamePaused && !B.bExecuteWhenPaused) || !B.TouchDelegate || (B.bHasObject && !B.Object.IsValid()))
			{
				continue;
			}
			for (int32 Finger = 0; Finger < 10; ++Finger)
			{
				const FKey TouchKey = EKeys::TouchKeyForIndex(Finger);
				if (KeyHasEvent(TouchKey, B.KeyEvent.GetValue()))
				{
					std::function<void(ETouchIndex::Type, FVector)> Fn = B.TouchDelegate;
					// Taken now so the handler sees the place as gathered; for a release its Z is
					// 0.
					const FVector Location = Touches[Finger];
					Calls.Add([Fn, Finger, Location]() { Fn(static_cast<ETouchIndex::Type>(Finger), Location); });
					if (B.bConsumeInput)
					{
						ToConsume.Add(TouchKey);
					}
				}
			}
		}

		for (const FKey& Key : ToConsume)
		{
			if (FKeyState* State = KeyStateMap.Find(Key))
			{
				State->bConsumed = true;
			}
		}
		if (IC->bBlockInput)
		{
			break;
		}
	}

	for (const std::function<void()>& Call : Calls)
	{
		Call();
	}
	FinishFrame();
}

// Clears only the latched counts. Events raised by the handlers sit in EventCounts and must
// survive until the next frame.
void UPlayerInput::FinishFrame()
{
	for (auto& Pair : KeyStateMap)
	{
		for (uint8& Count : Pair.Value.FrameEventCounts)
		{
			Count = 0;
		}
	}
	TouchEventsThisFrame.Reset();
}

// Releases every key that is down through InputKey, so bindings still see a release event next
// frame. The keys are listed first so that InputKey does not touch the map while it is being
// walked.
void UPlayerInput::FlushPressedKeys()
{
	TArray<FKey> Held;
	for (const auto& Pair : KeyStateMap)
	{
		if (Pair.Value.bDown)
		{
			Held.Add(Pair.Key);
		}
	}
	for (const FKey& Key : Held)
	{
		InputKey(FInputKeyParams(Key, IE_Released, 0.0));
	}
}

bool UPlayerInput::IsPressed(const FKey& Key) const
{
	const FKeyState* State = KeyStateMap.Find(Key);
	return State != nullptr && State->bDown;
}

// Looks at both count sets, so it answers true for a press being dispatched now and for one that
// is still waiting for the next frame.
bool UPlayerInput::WasJustPressed(const FKey& Key) const
{
	const FKeyState* State = KeyStateMap.Find(Key);
	return State != nullptr && (State->FrameEventCounts[IE_Pressed] > 0 || State->EventCounts[IE_Pressed] > 0);
}

bool UPlayerInput::WasJustReleased(const FKey& Key) const
{
	const FKeyState* State = KeyStateMap.Find(Key);
	return State != nullptr && (State->FrameEventCounts[IE_Released] > 0 || State->EventCounts[IE_Released] > 0);
}

// Applies dead zone, exponent, sensitivity and inversion to each component; a key without
// properties passes unchanged.
FVector UPlayerInput::MassageAxisInput(const FKey& Key, const FVector& RawValue) const
{
	const FInputAxisProperties* Properties = AxisProperties.Find(Key.GetFName());
	if (Properties == nullptr)
	{
		return RawValue;
	}
	const auto Massage = [Properties](double Value) {
		const double DeadZone = FMath::Clamp(double(Properties->DeadZone), 0.0, 0.99);
		const double Magnitude = FMath::Abs(Value);
		// What lies beyond the dead zone is stretched so the output starts at 0 without a jump:
		// with a dead zone of 0.25, an input of 0.5 becomes 0.25 / 0.75, about 0.33. The clamp to
		// 0.99 above keeps the divisor from reaching 0.
		double Out = Magnitude <= DeadZone ? 0.0 : (DeadZone > 0.0 ? (Magnitude - DeadZone) / (1.0 - DeadZone) : Magnitude);
		if (Properties->Exponent != 1.0f)
		{
			Out = FMath::Pow(Out, double(Properties->Exponent));
		}
		// The sign is put back last, because the exponent works on the magnitude.
		Out *= FMath::Sign(Value) * double(Properties->Sensitivity);
		return Properties->bInvert ? -Out : Out;
	};
	return FVector(Massage(RawValue.X), Massage(RawValue.Y), Massage(RawValue.Z));
}

float UPlayerInput::GetKeyValue(const FKey& Key) const { return static_cast<float>(GetVectorKeyValue(Key).X); }
float UPlayerInput::GetRawKeyValue(const FKey& Key) const { return static_cast<float>(GetRawVectorKeyValue(Key).X); }

FVector UPlayerInput::GetVectorKeyValue(const FKey& Key) const
{
	const FKeyState* State = KeyStateMap.Find(Key);
	return State ? State->Value : FVector::ZeroVector;
}

// Reads the state as events left it, possibly newer than the latched Value. Mouse deltas gather in
// SampledDelta instead and appear in GetVectorKeyValue.
FVector UPlayerInput::GetRawVectorKeyValue(const FKey& Key) const
{
	const FKeyState* State = KeyStateMap.Find(Key);
	return State ? State->RawValue : FVector::ZeroVector;
}

float UPlayerInput::GetTimeDown(const FKey& Key) const
{
	const FKeyState* State = KeyStateMap.Find(Key);
	return State ? State->DownTime : 0.0f;
}

// Adding a mapping that is already listed changes nothing. The lookup maps are only marked stale
// here, so a run of edits costs a single rebuild at the next lookup.
void UPlayerInput::AddActionMapping(const FInputActionKeyMapping& KeyMapping)
{
	ActionMappings.AddUnique(KeyMapping);
	bKeyMapsBuilt = false;
}

void UPlayerInput::RemoveActionMapping(const FInputActionKeyMapping& KeyMapping)
{
	ActionMappings.Remove(KeyMapping);
	bKeyMapsBuilt = false;
}

void UPlayerInput::AddAxisMapping(const FInputAxisKeyMapping& KeyMapping)
{
	AxisMappings.AddUnique(KeyMapping);
	bKeyMapsBuilt = false;
}

void UPlayerInput::RemoveAxisMapping(const FInputAxisKeyMapping& KeyMapping)
{
	AxisMappings.Remove(KeyMapping);
	bKeyMapsBuilt = false;
}

void UPlayerInput::ForceRebuildingKeyMaps(bool bRestoreDefaults)
{
	if (bRestoreDefaults && bDefaultsCaptured)
	{
		ActionMappings = DefaultActionMappings;
		AxisMappings = DefaultAxisMappings;
	}
	bKeyMapsBuilt = false;
	EnsureKeyMaps();
}

// Groups the flat lists by name, keeping list order, so the earlier mapping of an action is tried
// first. Any code that changes ActionMappings or AxisMappings must clear bKeyMapsBuilt, or lookups
// go on using the old groups.
void UPlayerInput::EnsureKeyMaps() const
{
	if (bKeyMapsBuilt)
	{
		return;
	}
	ActionKeyMap.Reset();
	AxisKeyMap.Reset();
	for (const FInputActionKeyMapping& M : ActionMappings)
	{
		ActionKeyMap.FindOrAdd(M.ActionName).Add(M);
	}
	for (const FInputAxisKeyMapping& M : AxisMappings)
	{
		AxisKeyMap.FindOrAdd(M.AxisName).Add(M);
	}
	bKeyMapsBuilt = true;
}

// The reference points into the lookup map and holds only until the next rebuild, so copy the
// array before changing mappings. An unknown name gives a shared empty array.
const TArray<FInputActionKeyMapping>& UPlayerInput::GetKeysForAction(FName ActionName) const
{
	static const TArray<FInputActionKeyMapping> None;
	EnsureKeyMaps();
	const TArray<FInputActionKeyMapping>* Found = ActionKeyMap.Find(ActionName);
	return Found ? *Found : None;
}

const TArray<FInputAxisKeyMapping>& UPlayerInput::GetKeysForAxis(FName AxisName) const
{
	static const TArray<FInputAxisKeyMapping> None;
	EnsureKeyMaps();
	const TArray<FInputAxisKeyMapping>* Found = AxisKeyMap.Find(AxisName);
	return Found ? *Found : None;
}
