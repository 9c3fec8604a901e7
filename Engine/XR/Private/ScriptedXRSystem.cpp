#include "ScriptedXRSystem.h"

#include "Misc/App.h"
#include "XRLog.h"

// The input device of a scripted system: sends its controllers' events and takes their haptics.
class FScriptedXRInputDevice final : public IInputDevice, public IHapticDevice
{
public:
	explicit FScriptedXRInputDevice(FScriptedXRSystem* InOwner) : Owner(InOwner), Handler(GetEngineMessageHandler()) {}

	void Tick(float DeltaTime) override { (void)DeltaTime; }
	void SendControllerEvents() override
	{
		if (Owner != nullptr)
		{
			Owner->SendControllerEvents(*Handler);
		}
	}
	void SetMessageHandler(const TSharedRef<FGenericApplicationMessageHandler>& InMessageHandler) override { Handler = InMessageHandler; }
	IHapticDevice* GetHapticDevice() override { return this; }
	bool IsGamepadAttached() const override { return true; }
	void SetHapticFeedbackValues(int32 ControllerId, int32 Hand, const FHapticFeedbackValues& Values) override
	{
		if (Owner != nullptr)
		{
			Owner->SetHapticFeedbackValues(ControllerId, Hand, Values);
		}
	}

	FScriptedXRSystem* Owner;
	TSharedRef<FGenericApplicationMessageHandler> Handler;
};

namespace
{
	// The installed system (weak: the engine's XR slot owns it).
	FScriptedXRSystem* GInstalled = nullptr;

	// The pose of a track at Time: false before its first key; between keys the pose is
	// interpolated, and the status is the earlier key's.
	bool SamplePose(const TArray<FXRScriptPoseKey>& Keys, double Time, ETrackingStatus& OutStatus, FTransform& OutPose, FTransform* OutAim = nullptr)
	{
		if (Keys.Num() == 0 || Time < Keys[0].Time)
		{
			return false;
		}
		int32 Index = 0;
		while (Index + 1 < Keys.Num() && Keys[Index + 1].Time <= Time)
		{
			++Index;
		}
		const FXRScriptPoseKey& A = Keys[Index];
		OutStatus = A.Status;
		if (Index + 1 >= Keys.Num() || Keys[Index + 1].Time <= A.Time)
		{
			OutPose = FTransform(A.Rotation, A.Location);
			if (OutAim)
			{
				*OutAim = FTransform(A.AimRotation, A.AimLocation);
			}
			return true;
		}
		const FXRScriptPoseKey& B = Keys[Index + 1];
		const double Alpha = (Time - A.Time) / (B.Time - A.Time);
		OutPose = FTransform(FQuat::Slerp(A.Rotation, B.Rotation, Alpha), FMath::Lerp(A.Location, B.Location, Alpha));
		if (OutAim)
		{
			*OutAim = FTransform(FQuat::Slerp(A.AimRotation, B.AimRotation, Alpha), FMath::Lerp(A.AimLocation, B.AimLocation, Alpha));
		}
		return true;
	}

	// A hand's joints at Time: the earlier key's status; joints interpolated between two tracked keys.
	void SampleHand(const TArray<FXRScriptHandKey>& Keys, double Time, ETrackingStatus& OutStatus, TArray<FTransform>& OutJoints)
	{
		OutStatus = ETrackingStatus::NotTracked;
		OutJoints.Reset();
		if (Keys.Num() == 0 || Time < Keys[0].Time)
		{
			return;
		}
		int32 Index = 0;
		while (Index + 1 < Keys.Num() && Keys[Index + 1].Time <= Time)
		{
			++Index;
		}
		const FXRScriptHandKey& A = Keys[Index];
		OutStatus = A.Status;
		if (A.Status == ETrackingStatus::NotTracked)
		{
			return;
		}
		OutJoints = A.Joints;
		if (Index + 1 < Keys.Num())
		{
			const FXRScriptHandKey& B = Keys[Index + 1];
			if (B.Status != ETrackingStatus::NotTracked && B.Joints.Num() == A.Joints.Num() && B.Time > A.Time)
			{
				const double Alpha = (Time - A.Time) / (B.Time - A.Time);
				for (int32 J = 0; J < OutJoints.Num(); ++J)
				{
					OutJoints[J] = FTransform(FQuat::Slerp(A.Joints[J].GetRotation(), B.Joints[J].GetRotation(), Alpha),
						FMath::Lerp(A.Joints[J].GetLocation(), B.Joints[J].GetLocation(), Alpha));
				}
			}
		}
	}

	FString InputId(int32 ControllerId, const FKey& Key)
	{
		return FString::Printf(TEXT("%d|%s"), ControllerId, *Key.ToString());
	}

	// The button an analog trigger or grip presses past half way.
	FKey DerivedButton(const FKey& Axis)
	{
		const FString Name = Axis.ToString();
		if (Name.EndsWith(TEXT("_TriggerAxis")))
		{
			return FKey(*Name.LeftChop(4));
		}
		if (Name.EndsWith(TEXT("_Grip1Axis")))
		{
			return FKey(*Name.LeftChop(4));
		}
		return EKeys::Invalid;
	}

	bool IsFloorOrigin(EHMDTrackingOrigin Origin)
	{
		return Origin == EHMDTrackingOrigin::LocalFloor || Origin == EHMDTrackingOrigin::Stage || Origin == EHMDTrackingOrigin::CustomOpenXR;
	}
}

FScriptedXRSystem::FScriptedXRSystem(const FXRScript& InScript) : Script(InScript)
{
	bConnected = Script.bConnected;
	bEnabled = Script.bEnabled;
	WornState = Script.WornState;
	TrackingOrigin = Script.TrackingOrigin;
	Evaluate();
}

FScriptedXRSystem::~FScriptedXRSystem()
{
	Uninstall();
	if (InputDevice.IsValid())
	{
		InputDevice->Owner = nullptr;
	}
}

TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> FScriptedXRSystem::Install(const FXRScript& InScript)
{
	if (GInstalled != nullptr)
	{
		GInstalled->Uninstall();
	}
	TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> System = MakeShared<FScriptedXRSystem, ESPMode::ThreadSafe>(InScript);
	GetEngineXRSystem() = System;
	IModularFeatures::Get().RegisterModularFeature(IMotionController::GetModularFeatureName(), static_cast<IMotionController*>(System.Get()));
	System->InputDevice = MakeShared<FScriptedXRInputDevice>(System.Get());
	RegisterInputDevice(System->InputDevice);
	System->bRegistered = true;
	GInstalled = System.Get();
	UE_LOG(LogXR, Log, TEXT("Scripted XR system %s (%s) installed"), *InScript.SystemName.ToString(), *InScript.DeviceSystemName);
	return System;
}

FScriptedXRSystem* FScriptedXRSystem::GetInstalled()
{
	return GInstalled;
}

void FScriptedXRSystem::Uninstall()
{
	if (GInstalled == this)
	{
		GInstalled = nullptr;
	}
	if (!bRegistered)
	{
		return;
	}
	bRegistered = false;
	IModularFeatures::Get().UnregisterModularFeature(IMotionController::GetModularFeatureName(), static_cast<IMotionController*>(this));
	if (InputDevice.IsValid())
	{
		UnregisterInputDevice(InputDevice);
	}
	// Releasing the engine's slot may delete this object: it comes last.
	if (GetEngineXRSystem().Get() == this)
	{
		GetEngineXRSystem().Reset();
	}
}

void FScriptedXRSystem::SetTime(double NewTime)
{
	if (!FMath::IsFinite(NewTime) || NewTime < 0.0)
	{
		UE_LOG(LogXR, Warning, TEXT("Script time %f refused"), NewTime);
		return;
	}
	Time = NewTime;
	Evaluate();
}

void FScriptedXRSystem::AdvanceTime(double DeltaSeconds)
{
	if (!FMath::IsFinite(DeltaSeconds) || DeltaSeconds < 0.0)
	{
		return;
	}
	SetTime(Time + DeltaSeconds);
}

bool FScriptedXRSystem::SetInput(EControllerHand Hand, const FString& Button, float Value, int32 ControllerId)
{
	return Script.AddInput(Time, Hand, Button, Value, ControllerId);
}

bool FScriptedXRSystem::OnStartGameFrame(FWorldContext& WorldContext)
{
	(void)WorldContext;
	AdvanceTime(FApp::GetDeltaTime());
	return true;
}

void FScriptedXRSystem::Evaluate()
{
	ETrackingStatus Status = ETrackingStatus::Tracked;
	FTransform Pose;
	if (SamplePose(Script.HMDKeys, Time, Status, Pose))
	{
		HMDStatus = Status;
		HMDRaw = Pose;
	}
	else
	{
		HMDStatus = ETrackingStatus::Tracked;
		HMDRaw = FTransform::Identity;
	}
	for (int32 Side = 0; Side < 2; ++Side)
	{
		FHandState& Hand = Hands[Side];
		FTransform Aim;
		if (SamplePose(Script.ControllerKeys[Side], Time, Status, Pose, &Aim))
		{
			Hand.ControllerStatus = Status;
			Hand.Grip = Pose;
			Hand.Aim = Aim;
			Hand.bControllerSeen |= Status != ETrackingStatus::NotTracked;
		}
		else
		{
			Hand.ControllerStatus = ETrackingStatus::NotTracked;
		}
		SampleHand(Script.HandKeys[Side], Time, Hand.HandStatus, Hand.Joints);
	}
	while (NextHeadsetKey < Script.HeadsetKeys.Num() && Script.HeadsetKeys[NextHeadsetKey].Time <= Time)
	{
		const FXRScriptHeadsetKey& Key = Script.HeadsetKeys[NextHeadsetKey++];
		if (Key.Connected >= 0)
		{
			bConnected = Key.Connected != 0;
		}
		if (Key.bSetWorn)
		{
			WornState = Key.Worn;
		}
	}
}

double FScriptedXRSystem::GetEyeHeight() const
{
	if (Script.EyeHeight >= 0.0)
	{
		return Script.EyeHeight;
	}
	return Script.HMDKeys.Num() > 0 ? Script.HMDKeys[0].Location.Z : 0.0;
}

FTransform FScriptedXRSystem::ShiftForOrigin(const FTransform& Raw) const
{
	if (IsFloorOrigin(TrackingOrigin))
	{
		return Raw;
	}
	FTransform Shifted = Raw;
	Shifted.AddToTranslation(FVector(0.0, 0.0, -GetEyeHeight()));
	return Shifted;
}

FTransform FScriptedXRSystem::ToTracking(const FTransform& Raw) const
{
	const FTransform Shifted = ShiftForOrigin(Raw);
	const FQuat Inverse = BaseOrientation.Inverse();
	return FTransform((Inverse * Shifted.GetRotation()).GetNormalized(), Inverse.RotateVector(Shifted.GetLocation() - BasePosition));
}

FTransform FScriptedXRSystem::ToSpace(const FTransform& Raw, EXRSpaceType Space) const
{
	const FTransform Tracking = ToTracking(Raw);
	if (Space == EXRSpaceType::UnrealTrackingSpace)
	{
		return Tracking;
	}
	return FTransform(TrackingToWorld.GetRotation() * Tracking.GetRotation(), TrackingToWorld.TransformPosition(Tracking.GetLocation()));
}

void FScriptedXRSystem::AppendJoints(const FHandState& State, EXRSpaceType Space, TArray<FVector>& OutLocations, TArray<FQuat>& OutRotations, TArray<float>& OutRadii) const
{
	if (State.HandStatus == ETrackingStatus::NotTracked)
	{
		return;
	}
	for (int32 J = 0; J < State.Joints.Num(); ++J)
	{
		const FTransform Joint = ToSpace(State.Joints[J], Space);
		OutLocations.Add(Joint.GetLocation());
		OutRotations.Add(Joint.GetRotation());
		OutRadii.Add(XRHandJointRadius(J));
	}
}

bool FScriptedXRSystem::EnumerateTrackedDevices(TArray<int32>& OutDevices, EXRTrackedDeviceType Type)
{
	OutDevices.Reset();
	if ((Type == EXRTrackedDeviceType::Any || Type == EXRTrackedDeviceType::HeadMountedDisplay) && bConnected)
	{
		OutDevices.Add(HMDDeviceId);
	}
	if (Type == EXRTrackedDeviceType::Any || Type == EXRTrackedDeviceType::Controller)
	{
		if (Hands[0].ControllerStatus != ETrackingStatus::NotTracked)
		{
			OutDevices.Add(LeftControllerDeviceId);
		}
		if (Hands[1].ControllerStatus != ETrackingStatus::NotTracked)
		{
			OutDevices.Add(RightControllerDeviceId);
		}
	}
	return true;
}

TSharedPtr<IXRCamera, ESPMode::ThreadSafe> FScriptedXRSystem::GetXRCamera(int32 DeviceId)
{
	if (DeviceId != HMDDeviceId)
	{
		return nullptr;
	}
	if (!XRCamera.IsValid())
	{
		XRCamera = MakeShared<FDefaultXRCamera, ESPMode::ThreadSafe>(*this, HMDDeviceId);
	}
	return XRCamera;
}

bool FScriptedXRSystem::GetCurrentPose(int32 DeviceId, FQuat& OutOrientation, FVector& OutPosition)
{
	OutOrientation = FQuat::Identity;
	OutPosition = FVector::ZeroVector;
	FTransform Raw;
	if (DeviceId == HMDDeviceId)
	{
		if (!bConnected || HMDStatus == ETrackingStatus::NotTracked)
		{
			return false;
		}
		Raw = HMDRaw;
	}
	else if (DeviceId == LeftControllerDeviceId || DeviceId == RightControllerDeviceId)
	{
		const FHandState& Hand = Hands[DeviceId - LeftControllerDeviceId];
		if (Hand.ControllerStatus == ETrackingStatus::NotTracked)
		{
			return false;
		}
		Raw = Hand.Grip;
	}
	else
	{
		return false;
	}
	const FTransform Tracking = ToTracking(Raw);
	OutOrientation = Tracking.GetRotation();
	OutPosition = Tracking.GetLocation();
	return true;
}

bool FScriptedXRSystem::IsTracking(int32 DeviceId)
{
	if (DeviceId == HMDDeviceId)
	{
		return bConnected && HMDStatus == ETrackingStatus::Tracked;
	}
	if (DeviceId == LeftControllerDeviceId || DeviceId == RightControllerDeviceId)
	{
		return Hands[DeviceId - LeftControllerDeviceId].ControllerStatus == ETrackingStatus::Tracked;
	}
	return false;
}

void FScriptedXRSystem::SetTrackingOrigin(EHMDTrackingOrigin NewOrigin)
{
	if (uint8(NewOrigin) > uint8(EHMDTrackingOrigin::CustomOpenXR))
	{
		UE_LOG(LogXR, Warning, TEXT("Tracking origin %d refused"), int32(NewOrigin));
		return;
	}
	TrackingOrigin = NewOrigin;
}

void FScriptedXRSystem::UpdateTrackingToWorldTransform(const FTransform& NewTrackingToWorld)
{
	if (NewTrackingToWorld.ContainsNaN())
	{
		UE_LOG(LogXR, Warning, TEXT("Tracking-to-world transform refused: not finite"));
		return;
	}
	TrackingToWorld = NewTrackingToWorld;
}

void FScriptedXRSystem::ResetOrientationAndPosition(float Yaw)
{
	ResetOrientation(Yaw);
	ResetPosition();
}

void FScriptedXRSystem::ResetOrientation(float Yaw)
{
	if (!FMath::IsFinite(Yaw))
	{
		UE_LOG(LogXR, Warning, TEXT("Recentring to a yaw that is not a number refused"));
		return;
	}
	// The head's raw yaw becomes Yaw: the base turns by the difference.
	const double RawYaw = HMDRaw.GetRotation().Rotator().Yaw;
	BaseOrientation = FRotator(0.0, RawYaw - double(Yaw), 0.0).Quaternion();
}

void FScriptedXRSystem::ResetPosition()
{
	// The head's raw position becomes the origin; floor origins keep the head's height.
	FVector Head = ShiftForOrigin(HMDRaw).GetLocation();
	if (IsFloorOrigin(TrackingOrigin))
	{
		Head.Z = 0.0;
	}
	BasePosition = Head;
}

void FScriptedXRSystem::SetBaseRotation(const FRotator& BaseRot)
{
	if (BaseRot.ContainsNaN())
	{
		UE_LOG(LogXR, Warning, TEXT("Base rotation refused: not finite"));
		return;
	}
	BaseOrientation = BaseRot.Quaternion();
}

void FScriptedXRSystem::SetBaseOrientation(const FQuat& BaseOrient)
{
	if (BaseOrient.ContainsNaN() || BaseOrient.SizeSquared() < UE_SMALL_NUMBER)
	{
		UE_LOG(LogXR, Warning, TEXT("Base orientation refused: not finite or zero"));
		return;
	}
	BaseOrientation = BaseOrient.GetNormalized();
}

void FScriptedXRSystem::SetBasePosition(const FVector& NewBasePosition)
{
	if (NewBasePosition.ContainsNaN())
	{
		UE_LOG(LogXR, Warning, TEXT("Base position refused: not finite"));
		return;
	}
	BasePosition = NewBasePosition;
}

bool FScriptedXRSystem::GetCurrentInteractionProfile(EControllerHand Hand, FString& OutProfile)
{
	OutProfile.Empty();
	const int32 Side = FXRScript::HandIndex(Hand);
	if (Side < 0 || !Hands[Side].bControllerSeen)
	{
		return false;
	}
	OutProfile = Script.Profiles[Side];
	return !OutProfile.IsEmpty();
}

bool FScriptedXRSystem::GetMotionControllerData(const UObject* WorldContext, EXRSpaceType Space, EControllerHand Hand, FXRMotionControllerData& OutData)
{
	(void)WorldContext;
	OutData = FXRMotionControllerData();
	const int32 Side = FXRScript::HandIndex(Hand);
	if (Side < 0)
	{
		return false;
	}
	const FHandState& State = Hands[Side];
	OutData.bValid = true;
	OutData.DeviceName = Script.SystemName;
	OutData.HandIndex = Hand;
	OutData.TrackingStatus = State.ControllerStatus;
	if (State.ControllerStatus != ETrackingStatus::NotTracked)
	{
		const FTransform Grip = ToSpace(State.Grip, Space);
		const FTransform Aim = ToSpace(State.Aim, Space);
		OutData.GripPosition = Grip.GetLocation();
		OutData.GripRotation = Grip.GetRotation();
		OutData.AimPosition = Aim.GetLocation();
		OutData.AimRotation = Aim.GetRotation();
	}
	AppendJoints(State, Space, OutData.HandKeyPositions, OutData.HandKeyRotations, OutData.HandKeyRadii);
	return true;
}

bool FScriptedXRSystem::GetHandTrackingState(const UObject* WorldContext, EXRSpaceType Space, EControllerHand Hand, FXRHandTrackingState& OutState)
{
	(void)WorldContext;
	OutState = FXRHandTrackingState();
	const int32 Side = FXRScript::HandIndex(Hand);
	if (Side < 0 || (Script.SystemFlags & EXRSystemFlags::SupportsHandTracking) == 0)
	{
		return false;
	}
	const FHandState& State = Hands[Side];
	OutState.bValid = true;
	OutState.DeviceName = Script.SystemName;
	OutState.Handedness = Hand;
	OutState.TrackingStatus = State.HandStatus;
	AppendJoints(State, Space, OutState.HandKeyLocations, OutState.HandKeyRotations, OutState.HandKeyRadii);
	return true;
}

void FScriptedXRSystem::GetFieldOfView(float& OutHFOVInDegrees, float& OutVFOVInDegrees) const
{
	OutHFOVInDegrees = 100.0f;
	OutVFOVInDegrees = 100.0f;
}

FName FScriptedXRSystem::GetMotionControllerDeviceTypeName() const
{
	return Script.SystemName;
}

bool FScriptedXRSystem::ResolveSource(int32 ControllerIndex, FName MotionSource, EControllerHand& OutHand, bool& bOutAim) const
{
	// One headset: its controllers belong to player 0.
	if (ControllerIndex != 0)
	{
		return false;
	}
	if (!GetHandEnumForSourceName(MotionSource, OutHand))
	{
		return false;
	}
	bOutAim = IsAimSource(MotionSource);
	return true;
}

bool FScriptedXRSystem::GetControllerOrientationAndPosition(const int32 ControllerIndex, const FName MotionSource, FRotator& OutOrientation, FVector& OutPosition, float WorldToMetersScale) const
{
	EControllerHand Hand = EControllerHand::Left;
	bool bAim = false;
	if (!ResolveSource(ControllerIndex, MotionSource, Hand, bAim) || !FMath::IsFinite(WorldToMetersScale) || WorldToMetersScale <= 0.0f)
	{
		return false;
	}
	FTransform Raw;
	if (Hand == EControllerHand::HMD)
	{
		if (!bConnected || HMDStatus == ETrackingStatus::NotTracked)
		{
			return false;
		}
		Raw = HMDRaw;
	}
	else
	{
		const FHandState& State = Hands[FXRScript::HandIndex(Hand)];
		if (State.ControllerStatus == ETrackingStatus::NotTracked)
		{
			return false;
		}
		Raw = bAim ? State.Aim : State.Grip;
	}
	const FTransform Tracking = ToTracking(Raw);
	OutOrientation = Tracking.GetRotation().Rotator();
	OutPosition = Tracking.GetLocation() * (double(WorldToMetersScale) / 100.0);
	return true;
}

ETrackingStatus FScriptedXRSystem::GetControllerTrackingStatus(const int32 ControllerIndex, const FName MotionSource) const
{
	EControllerHand Hand = EControllerHand::Left;
	bool bAim = false;
	if (!ResolveSource(ControllerIndex, MotionSource, Hand, bAim))
	{
		return ETrackingStatus::NotTracked;
	}
	if (Hand == EControllerHand::HMD)
	{
		return bConnected ? HMDStatus : ETrackingStatus::NotTracked;
	}
	return Hands[FXRScript::HandIndex(Hand)].ControllerStatus;
}

void FScriptedXRSystem::SendControllerEvents(FGenericApplicationMessageHandler& Handler)
{
	while (NextInputKey < Script.InputKeys.Num() && Script.InputKeys[NextInputKey].Time <= Time)
	{
		const FXRScriptInputKey& Key = Script.InputKeys[NextInputKey++];
		InputValues.FindOrAdd(Key.ControllerId).Add(Key.Key, Key.Value);
		ChangedInputs.Add(InputId(Key.ControllerId, Key.Key));
	}
	for (TPair<int32, TMap<FKey, float>>& Controller : InputValues)
	{
		const int32 ControllerId = Controller.Key;
		for (TPair<FKey, float>& Input : Controller.Value)
		{
			const FKey& Key = Input.Key;
			const float Value = Input.Value;
			const FString Id = InputId(ControllerId, Key);
			const bool bChanged = ChangedInputs.Contains(Id);
			bool bDelivered = true;
			if (Key.IsAnalog())
			{
				if (bChanged || Value != 0.0f)
				{
					bDelivered = Handler.OnControllerAnalog(Key, ControllerId, Value);
				}
				const FKey Button = DerivedButton(Key);
				if (bChanged && Button.IsValid())
				{
					const FString ButtonId = InputId(ControllerId, Button);
					const bool bDown = Value >= 0.5f;
					if (bDown != PressedButtons.Contains(ButtonId))
					{
						bDelivered &= bDown ? Handler.OnControllerButtonPressed(Button, ControllerId, false)
											: Handler.OnControllerButtonReleased(Button, ControllerId, false);
						bDown ? (void)PressedButtons.Add(ButtonId) : (void)PressedButtons.Remove(ButtonId);
					}
				}
			}
			else if (bChanged)
			{
				const bool bDown = Value >= 0.5f;
				if (bDown != PressedButtons.Contains(Id))
				{
					bDelivered = bDown ? Handler.OnControllerButtonPressed(Key, ControllerId, false) : Handler.OnControllerButtonReleased(Key, ControllerId, false);
					bDown ? (void)PressedButtons.Add(Id) : (void)PressedButtons.Remove(Id);
				}
			}
			if (!bDelivered && !RefusedControllers.Contains(ControllerId))
			{
				RefusedControllers.Add(ControllerId);
				UE_LOG(LogXR, Warning, TEXT("Controller %d has no local player; its input is dropped"), ControllerId);
			}
		}
	}
	ChangedInputs.Reset();
}

void FScriptedXRSystem::SetHapticFeedbackValues(int32 ControllerId, int32 Hand, const FHapticFeedbackValues& Values)
{
	const int32 Side = Hand == int32(EControllerHand::Left) ? 0 : (Hand == int32(EControllerHand::Right) ? 1 : -1);
	if (ControllerId != 0 || Side < 0)
	{
		UE_LOG(LogXR, Warning, TEXT("Haptics for controller %d, hand %d refused: this headset has controller 0, left and right"), ControllerId, Hand);
		return;
	}
	if (!FMath::IsFinite(Values.Frequency) || !FMath::IsFinite(Values.Amplitude))
	{
		UE_LOG(LogXR, Warning, TEXT("Haptics refused: not finite"));
		return;
	}
	Haptics[Side] = FHapticFeedbackValues(FMath::Clamp(Values.Frequency, 0.0f, 1.0f), FMath::Clamp(Values.Amplitude, 0.0f, 1.0f));
	if (HapticLog.Num() >= MaxHapticLog)
	{
		HapticLog.RemoveAt(0);
	}
	FScriptedXRHapticEvent Event;
	Event.Time = Time;
	Event.ControllerId = ControllerId;
	Event.Hand = EControllerHand(Hand);
	Event.Frequency = Haptics[Side].Frequency;
	Event.Amplitude = Haptics[Side].Amplitude;
	HapticLog.Add(Event);
}

FHapticFeedbackValues FScriptedXRSystem::GetHapticValues(EControllerHand Hand) const
{
	const int32 Side = FXRScript::HandIndex(Hand);
	return Side < 0 ? FHapticFeedbackValues() : Haptics[Side];
}
