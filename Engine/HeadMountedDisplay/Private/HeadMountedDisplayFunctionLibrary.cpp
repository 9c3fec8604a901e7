#include "HeadMountedDisplayFunctionLibrary.h"

#include "HeadMountedDisplayLog.h"
#include "IHeadMountedDisplay.h"
#include "IXRTrackingSystem.h"
#include "StereoRendering.h"

namespace
{
	IXRTrackingSystem* XRSystem()
	{
		return GetEngineXRSystem().Get();
	}

	IHeadMountedDisplay* HMDDevice()
	{
		IXRTrackingSystem* XR = XRSystem();
		return XR ? XR->GetHMDDevice() : nullptr;
	}

	bool SystemMatches(const FName SystemId)
	{
		const IXRTrackingSystem* XR = XRSystem();
		return XR != nullptr && (SystemId.IsNone() || SystemId == XR->GetSystemName());
	}
}

bool UHeadMountedDisplayFunctionLibrary::IsHeadMountedDisplayEnabled()
{
	const IHeadMountedDisplay* HMD = HMDDevice();
	return HMD != nullptr && HMD->IsHMDEnabled();
}

bool UHeadMountedDisplayFunctionLibrary::IsHeadMountedDisplayConnected()
{
	IHeadMountedDisplay* HMD = HMDDevice();
	return HMD != nullptr && HMD->IsHMDConnected();
}

bool UHeadMountedDisplayFunctionLibrary::EnableHMD(bool bEnable)
{
	IHeadMountedDisplay* HMD = HMDDevice();
	if (HMD == nullptr)
	{
		return false;
	}
	HMD->EnableHMD(bEnable);
	// The stereo device follows the headset; switching off always counts as done.
	if (const TSharedPtr<IStereoRendering, ESPMode::ThreadSafe>& Stereo = GetEngineStereoRenderingDevice())
	{
		return Stereo->EnableStereo(bEnable) || !bEnable;
	}
	return true;
}

FName UHeadMountedDisplayFunctionLibrary::GetHMDDeviceName()
{
	const IXRTrackingSystem* XR = XRSystem();
	return XR ? XR->GetSystemName() : NAME_None;
}

FString UHeadMountedDisplayFunctionLibrary::GetVersionString()
{
	const IXRTrackingSystem* XR = XRSystem();
	return XR ? XR->GetVersionString() : FString();
}

EHMDWornState UHeadMountedDisplayFunctionLibrary::GetHMDWornState()
{
	IHeadMountedDisplay* HMD = HMDDevice();
	return HMD ? HMD->GetHMDWornState() : EHMDWornState::Unknown;
}

int32 UHeadMountedDisplayFunctionLibrary::GetXRSystemFlags()
{
	const IXRTrackingSystem* XR = XRSystem();
	return XR ? XR->GetXRSystemFlags() : EXRSystemFlags::NoFlags;
}

void UHeadMountedDisplayFunctionLibrary::GetOrientationAndPosition(FRotator& DeviceRotation, FVector& DevicePosition)
{
	DeviceRotation = FRotator::ZeroRotator;
	DevicePosition = FVector::ZeroVector;
	IXRTrackingSystem* XR = XRSystem();
	if (XR == nullptr || !XR->IsHeadTrackingAllowed())
	{
		return;
	}
	FQuat Orientation;
	FVector Position;
	if (XR->GetCurrentPose(IXRTrackingSystem::HMDDeviceId, Orientation, Position))
	{
		DeviceRotation = Orientation.Rotator();
		DevicePosition = Position;
	}
}

bool UHeadMountedDisplayFunctionLibrary::HasValidTrackingPosition()
{
	IXRTrackingSystem* XR = XRSystem();
	return XR != nullptr && XR->IsHeadTrackingAllowed() && XR->DoesSupportPositionalTracking() && XR->IsTracking(IXRTrackingSystem::HMDDeviceId);
}

void UHeadMountedDisplayFunctionLibrary::SetTrackingOrigin(EHMDTrackingOrigin Origin)
{
	if (IXRTrackingSystem* XR = XRSystem())
	{
		XR->SetTrackingOrigin(Origin);
	}
}

EHMDTrackingOrigin UHeadMountedDisplayFunctionLibrary::GetTrackingOrigin()
{
	const IXRTrackingSystem* XR = XRSystem();
	return XR ? XR->GetTrackingOrigin() : EHMDTrackingOrigin::Local;
}

void UHeadMountedDisplayFunctionLibrary::ResetOrientationAndPosition(float Yaw, EOrientPositionSelector::Type Options)
{
	IXRTrackingSystem* XR = XRSystem();
	if (XR == nullptr)
	{
		return;
	}
	switch (Options)
	{
	case EOrientPositionSelector::Orientation: XR->ResetOrientation(Yaw); break;
	case EOrientPositionSelector::Position: XR->ResetPosition(); break;
	default: XR->ResetOrientationAndPosition(Yaw); break;
	}
}

FTransform UHeadMountedDisplayFunctionLibrary::GetTrackingToWorldTransform(const UObject* WorldContext)
{
	(void)WorldContext;
	const IXRTrackingSystem* XR = XRSystem();
	return XR ? XR->GetTrackingToWorldTransform() : FTransform::Identity;
}

float UHeadMountedDisplayFunctionLibrary::GetWorldToMetersScale(const UObject* WorldContext)
{
	(void)WorldContext;
	const IXRTrackingSystem* XR = XRSystem();
	return XR ? XR->GetWorldToMetersScale() : 100.0f;
}

TArray<FXRDeviceId> UHeadMountedDisplayFunctionLibrary::EnumerateTrackedDevices(const FName SystemId, EXRTrackedDeviceType DeviceType)
{
	TArray<FXRDeviceId> Result;
	IXRTrackingSystem* XR = XRSystem();
	if (!SystemMatches(SystemId))
	{
		return Result;
	}
	TArray<int32> Ids;
	if (XR->EnumerateTrackedDevices(Ids, DeviceType))
	{
		for (const int32 Id : Ids)
		{
			Result.Add(FXRDeviceId(XR->GetSystemName(), Id));
		}
	}
	return Result;
}

bool UHeadMountedDisplayFunctionLibrary::IsDeviceTracking(const FXRDeviceId& XRDeviceId)
{
	return XRDeviceId.IsSet() && SystemMatches(XRDeviceId.SystemName) && XRSystem()->IsTracking(XRDeviceId.DeviceId);
}

void UHeadMountedDisplayFunctionLibrary::GetDevicePose(const FXRDeviceId& XRDeviceId, bool& bIsTracked, FRotator& Orientation, bool& bHasPositionalTracking, FVector& Position)
{
	bIsTracked = false;
	bHasPositionalTracking = false;
	Orientation = FRotator::ZeroRotator;
	Position = FVector::ZeroVector;
	if (!XRDeviceId.IsSet() || !SystemMatches(XRDeviceId.SystemName))
	{
		return;
	}
	IXRTrackingSystem* XR = XRSystem();
	FQuat Quat;
	if (XR->GetCurrentPose(XRDeviceId.DeviceId, Quat, Position))
	{
		Orientation = Quat.Rotator();
		bIsTracked = XR->IsTracking(XRDeviceId.DeviceId);
		bHasPositionalTracking = XR->DoesSupportPositionalTracking();
	}
}

void UHeadMountedDisplayFunctionLibrary::GetMotionControllerData(UObject* WorldContext, const EControllerHand Hand, FXRMotionControllerData& MotionControllerData)
{
	MotionControllerData = FXRMotionControllerData();
	if (IXRTrackingSystem* XR = XRSystem())
	{
		XR->GetMotionControllerData(WorldContext, EXRSpaceType::UnrealWorldSpace, Hand, MotionControllerData);
	}
}

bool UHeadMountedDisplayFunctionLibrary::GetHandTrackingState(UObject* WorldContext, const EXRSpaceType XRSpaceType, const EControllerHand Hand, FXRHandTrackingState& HandTrackingState)
{
	HandTrackingState = FXRHandTrackingState();
	IXRTrackingSystem* XR = XRSystem();
	return XR != nullptr && XR->GetHandTrackingState(WorldContext, XRSpaceType, Hand, HandTrackingState);
}
