#include "AprilTagTrackerComponent.h"

#include "ARLog.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

namespace
{
	// The function's parameters, when they are exactly these C++ types in this order.
	bool HasParameters(const UFunction* Function, std::initializer_list<const TCHAR*> Types)
	{
		const TArray<FProperty*>& Parms = Function->GetOwnProperties();
		if (Parms.Num() != int32(Types.size()) || Function->GetReturnProperty() != nullptr)
		{
			return false;
		}
		int32 Index = 0;
		for (const TCHAR* Type : Types)
		{
			if (Parms[Index++]->GetCPPType() != Type)
			{
				return false;
			}
		}
		return true;
	}

	// Calls Function on Target with the parameter block filled by Fill.
	template <typename FillType>
	void CallWithParameters(UObject* Target, UFunction* Function, FillType Fill)
	{
		TArray<uint8> Parms;
		Parms.SetNumZeroed(FMath::Max<int32>(Function->ParmsSize, 1));
		Function->InitializeParms(Parms.GetData());
		Fill(Function->GetOwnProperties(), Parms.GetData());
		Target->ProcessEvent(Function, Parms.GetData());
		Function->DestroyParms(Parms.GetData());
	}
}

UAprilTagTrackerComponent::UAprilTagTrackerComponent()
{
	PrimaryComponentTick.bCanEverTick = false;
}

UAprilTagTrackerComponent::~UAprilTagTrackerComponent() = default;

void UAprilTagTrackerComponent::SetCameraIntrinsics(const FAprilTagCameraIntrinsics& InIntrinsics)
{
	if (!InIntrinsics.IsValid())
	{
		UE_LOG(LogAR, Warning, TEXT("AprilTag camera intrinsics refused: focal lengths must be positive and finite"));
		return;
	}
	Intrinsics = InIntrinsics;
	bHasIntrinsics = true;
}

bool UAprilTagTrackerComponent::EnsureDetector()
{
	if (!Detector || Detector->GetFamily() != TagFamily)
	{
		Detector = std::make_unique<FAprilTagDetector>(TagFamily);
	}
	if (!Detector->IsValid())
	{
		return false;
	}
	Detector->SetMaxHamming(MaxHamming);
	Detector->SetMinDecisionMargin(MinDecisionMargin);
	return true;
}

FTransform UAprilTagTrackerComponent::DefaultCameraToWorld() const
{
	if (const USceneComponent* Camera = CameraComponent.Get())
	{
		return Camera->GetComponentTransform();
	}
	const AActor* Owner = GetOwner();
	return Owner ? Owner->GetActorTransform() : FTransform::Identity;
}

bool UAprilTagTrackerComponent::ProcessFrame(const uint8* Pixels, int32 Width, int32 Height, int32 Stride)
{
	return ProcessFrame(Pixels, Width, Height, Stride, DefaultCameraToWorld());
}

bool UAprilTagTrackerComponent::ProcessColorFrame(const TArray<FColor>& Pixels, int32 Width, int32 Height)
{
	return ProcessColorFrame(Pixels, Width, Height, DefaultCameraToWorld());
}

bool UAprilTagTrackerComponent::ProcessFrame(const uint8* Pixels, int32 Width, int32 Height, int32 Stride, const FTransform& CameraToWorld)
{
	if (CameraToWorld.ContainsNaN())
	{
		UE_LOG(LogAR, Warning, TEXT("AprilTag frame refused: the camera pose is not finite"));
		return false;
	}
	if (!EnsureDetector())
	{
		return false;
	}
	const FAprilTagCameraIntrinsics Camera = bHasIntrinsics ? Intrinsics : FAprilTagCameraIntrinsics::FromHorizontalFOV(HorizontalFOV, Width, Height);
	TArray<FAprilTagDetection> Detections;
	if (!Detector->Detect(Pixels, Width, Height, Stride, Detections, &Camera, TagSizeCm))
	{
		return false;
	}
	ReportFrame(Detections, CameraToWorld);
	return true;
}

bool UAprilTagTrackerComponent::ProcessColorFrame(const TArray<FColor>& Pixels, int32 Width, int32 Height, const FTransform& CameraToWorld)
{
	if (Width <= 0 || Height <= 0 || int64(Pixels.Num()) != int64(Width) * int64(Height))
	{
		UE_LOG(LogAR, Warning, TEXT("AprilTag frame refused: %d x %d pixels with %d colours"), Width, Height, Pixels.Num());
		return false;
	}
	TArray<uint8> Grey;
	FAprilTagDetector::ToGrey(Pixels, Grey);
	return ProcessFrame(Grey.GetData(), Width, Height, Width, CameraToWorld);
}

void UAprilTagTrackerComponent::ReportFrame(const TArray<FAprilTagDetection>& Detections, const FTransform& CameraToWorld)
{
	LastDetections = Detections;
	TSet<int32> Seen;
	TArray<TPair<int32, FTransform>> Acquired;
	for (const FAprilTagDetection& Detection : Detections)
	{
		// A tag printed twice in view is reported once (its first, most confident reading).
		if (!Detection.bHasPose || Seen.Contains(Detection.Id))
		{
			continue;
		}
		Seen.Add(Detection.Id);
		const FTransform World = Detection.TagToCamera * CameraToWorld;
		FTrackedTag& Tag = Tracked.FindOrAdd(Detection.Id);
		Tag.WorldTransform = World;
		Tag.FramesMissing = 0;
		Acquired.Emplace(Detection.Id, World);
	}
	TArray<int32> Lost;
	for (TPair<int32, FTrackedTag>& Pair : Tracked)
	{
		if (!Seen.Contains(Pair.Key) && ++Pair.Value.FramesMissing >= FMath::Max(1, LostAfterFrames))
		{
			Lost.Add(Pair.Key);
		}
	}
	for (int32 Id : Lost)
	{
		Tracked.Remove(Id);
	}
	Acquired.Sort([](const TPair<int32, FTransform>& A, const TPair<int32, FTransform>& B) { return A.Key < B.Key; });
	Lost.Sort();
	for (const TPair<int32, FTransform>& Pair : Acquired)
	{
		RaiseAcquired(Pair.Key, Pair.Value);
	}
	for (int32 Id : Lost)
	{
		RaiseLost(Id);
	}
}

void UAprilTagTrackerComponent::RaiseAcquired(int32 TagId, const FTransform& WorldTransform)
{
	OnTagAcquired.Broadcast(TagId, WorldTransform);
	UObject* Target = EventTarget.Get();
	UFunction* Function = Target && !AcquiredFunctionName.IsNone() ? Target->FindFunction(AcquiredFunctionName) : nullptr;
	if (Function == nullptr)
	{
		return;
	}
	if (!HasParameters(Function, {TEXT("int32"), TEXT("FTransform")}))
	{
		if (!bWarnedAcquiredShape)
		{
			UE_LOG(LogAR, Warning, TEXT("%s.%s does not take (int32, FTransform); tag acquisitions are not passed to it"), *Target->GetName(),
				*AcquiredFunctionName.ToString());
			bWarnedAcquiredShape = true;
		}
		return;
	}
	CallWithParameters(Target, Function, [TagId, &WorldTransform](const TArray<FProperty*>& Parms, void* Block) {
		*Parms[0]->ContainerPtrToValuePtr<int32>(Block) = TagId;
		*Parms[1]->ContainerPtrToValuePtr<FTransform>(Block) = WorldTransform;
	});
}

void UAprilTagTrackerComponent::RaiseLost(int32 TagId)
{
	OnTagLost.Broadcast(TagId);
	UObject* Target = EventTarget.Get();
	UFunction* Function = Target && !LostFunctionName.IsNone() ? Target->FindFunction(LostFunctionName) : nullptr;
	if (Function == nullptr)
	{
		return;
	}
	if (!HasParameters(Function, {TEXT("int32")}))
	{
		if (!bWarnedLostShape)
		{
			UE_LOG(LogAR, Warning, TEXT("%s.%s does not take (int32); tag losses are not passed to it"), *Target->GetName(), *LostFunctionName.ToString());
			bWarnedLostShape = true;
		}
		return;
	}
	CallWithParameters(Target, Function, [TagId](const TArray<FProperty*>& Parms, void* Block) { *Parms[0]->ContainerPtrToValuePtr<int32>(Block) = TagId; });
}

TArray<int32> UAprilTagTrackerComponent::GetTrackedTagIds() const
{
	TArray<int32> Ids;
	Tracked.GetKeys(Ids);
	Ids.Sort();
	return Ids;
}

bool UAprilTagTrackerComponent::GetLastTagTransform(int32 TagId, FTransform& OutWorldTransform) const
{
	const FTrackedTag* Tag = Tracked.Find(TagId);
	if (Tag == nullptr)
	{
		return false;
	}
	OutWorldTransform = Tag->WorldTransform;
	return true;
}

void UAprilTagTrackerComponent::ResetTracking()
{
	TArray<int32> Ids = GetTrackedTagIds();
	Tracked.Reset();
	LastDetections.Reset();
	for (int32 Id : Ids)
	{
		RaiseLost(Id);
	}
}

void UAprilTagTrackerComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Tracked.Reset();
	LastDetections.Reset();
	Super::EndPlay(EndPlayReason);
}
