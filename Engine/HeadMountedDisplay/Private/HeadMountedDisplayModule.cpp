#include "HeadMountedDisplayLog.h"
#include "IHeadMountedDisplayModule.h"
#include "Modules/ModuleManager.h"
#include "XRMotionControllerBase.h"

DEFINE_LOG_CATEGORY(LogHMD);

IMPLEMENT_MODULE(FDefaultModuleImpl, HeadMountedDisplay)

IHeadMountedDisplayModule& IHeadMountedDisplayModule::Get()
{
	IModularFeature* Feature = IModularFeatures::Get().GetModularFeatureImplementation(GetModularFeatureName(), 0);
	check(Feature != nullptr);
	return *static_cast<IHeadMountedDisplayModule*>(Feature);
}

bool IHeadMountedDisplayModule::IsAvailable()
{
	return IModularFeatures::Get().IsModularFeatureAvailable(GetModularFeatureName());
}

const FName FXRMotionControllerBase::LeftHandSourceId(TEXT("Left"));
const FName FXRMotionControllerBase::RightHandSourceId(TEXT("Right"));
const FName FXRMotionControllerBase::LeftAimSourceId(TEXT("LeftAim"));
const FName FXRMotionControllerBase::RightAimSourceId(TEXT("RightAim"));
const FName FXRMotionControllerBase::LeftGripSourceId(TEXT("LeftGrip"));
const FName FXRMotionControllerBase::RightGripSourceId(TEXT("RightGrip"));
const FName FXRMotionControllerBase::HMDSourceId(TEXT("HMD"));

bool FXRMotionControllerBase::GetHandEnumForSourceName(const FName Source, EControllerHand& OutHand)
{
	if (Source == LeftHandSourceId || Source == LeftAimSourceId || Source == LeftGripSourceId)
	{
		OutHand = EControllerHand::Left;
		return true;
	}
	if (Source == RightHandSourceId || Source == RightAimSourceId || Source == RightGripSourceId)
	{
		OutHand = EControllerHand::Right;
		return true;
	}
	if (Source == HMDSourceId)
	{
		OutHand = EControllerHand::HMD;
		return true;
	}
	return false;
}

FName FXRMotionControllerBase::GetSourceNameForHand(EControllerHand Hand)
{
	switch (Hand)
	{
	case EControllerHand::Left: return LeftHandSourceId;
	case EControllerHand::Right: return RightHandSourceId;
	case EControllerHand::HMD: return HMDSourceId;
	default: return NAME_None;
	}
}

bool FXRMotionControllerBase::IsAimSource(const FName Source)
{
	return Source == LeftAimSourceId || Source == RightAimSourceId;
}

void FXRMotionControllerBase::EnumerateSources(TArray<FName>& OutSources) const
{
	OutSources.Append({LeftHandSourceId, RightHandSourceId, LeftAimSourceId, RightAimSourceId, LeftGripSourceId, RightGripSourceId});
}
