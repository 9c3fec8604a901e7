#include "Animation/AnimInstance.h"

#include "Animation/AnimInstanceProxy.h"
#include "Animation/Skeleton.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/SkeletalMesh.h"
#include "GameFramework/Actor.h"
#include "Templates/Casts.h"

// ---- UAnimInstance

UAnimInstance::UAnimInstance() = default;

UAnimInstance::~UAnimInstance()
{
	if (AnimInstanceProxy)
	{
		delete AnimInstanceProxy;
		AnimInstanceProxy = nullptr;
	}
}

USkeletalMeshComponent* UAnimInstance::GetSkelMeshComponent() const
{
	return Cast<USkeletalMeshComponent>(GetOuter());
}

AActor* UAnimInstance::GetOwningActor() const
{
	const USkeletalMeshComponent* Component = GetSkelMeshComponent();
	return Component ? Component->GetOwner() : nullptr;
}

FAnimInstanceProxy* UAnimInstance::CreateAnimInstanceProxy()
{
	return new FAnimInstanceProxy(this);
}

void UAnimInstance::DestroyAnimInstanceProxy(FAnimInstanceProxy* InProxy)
{
	delete InProxy;
}

FAnimInstanceProxy* UAnimInstance::GetProxyInternal()
{
	return AnimInstanceProxy;
}

void UAnimInstance::InitializeAnimation(bool bInDeferRootNodeInitialization)
{
	(void)bInDeferRootNodeInitialization;
	UninitializeAnimation();
	const USkeletalMeshComponent* Component = GetSkelMeshComponent();
	USkeletalMesh* Mesh = Component ? Component->GetSkeletalMeshAsset() : nullptr;
	CurrentSkeleton = Mesh ? Mesh->GetSkeleton() : nullptr;
	AnimInstanceProxy = CreateAnimInstanceProxy();
	if (AnimInstanceProxy == nullptr)
	{
		return;
	}
	AnimInstanceProxy->InitializeObjects(this);
	AnimInstanceProxy->Initialize(this);
	NativeInitializeAnimation();
}

void UAnimInstance::UninitializeAnimation()
{
	if (AnimInstanceProxy)
	{
		NativeUninitializeAnimation();
		AnimInstanceProxy->Uninitialize(this);
		DestroyAnimInstanceProxy(AnimInstanceProxy);
		AnimInstanceProxy = nullptr;
	}
}

void UAnimInstance::UpdateAnimation(float DeltaSeconds, bool bNeedsValidRootMotion)
{
	(void)bNeedsValidRootMotion;
	if (AnimInstanceProxy == nullptr)
	{
		return;
	}
	NativeUpdateAnimation(DeltaSeconds);
	AnimInstanceProxy->PreUpdate(this, DeltaSeconds);
	AnimInstanceProxy->UpdateAnimation();
}

bool UAnimInstance::EvaluateAnimation(FPoseContext& Output)
{
	if (AnimInstanceProxy == nullptr || !AnimInstanceProxy->GetRequiredBones().IsValid())
	{
		return false;
	}
	Output.ResetToRefPose();
	AnimInstanceProxy->EvaluateAnimation(Output);
	AnimInstanceProxy->PostEvaluate(this);
	return Output.Pose.GetNumBones() == AnimInstanceProxy->GetRequiredBones().GetNumBones();
}

const FBoneContainer& UAnimInstance::GetRequiredBones() const
{
	static const FBoneContainer Empty;
	return AnimInstanceProxy ? AnimInstanceProxy->GetRequiredBones() : Empty;
}

void UAnimInstance::BeginDestroy()
{
	UninitializeAnimation();
	UObject::BeginDestroy();
}

// ---- FAnimInstanceProxy

void FAnimInstanceProxy::InitializeObjects(UAnimInstance* InAnimInstance)
{
	AnimInstanceObject = InAnimInstance;
	SkeletalMeshComponent = InAnimInstance ? InAnimInstance->GetSkelMeshComponent() : nullptr;
	SkeletalMesh = SkeletalMeshComponent ? SkeletalMeshComponent->GetSkeletalMeshAsset() : nullptr;
	Skeleton = SkeletalMesh ? SkeletalMesh->GetSkeleton() : nullptr;
	RequiredBones.Reset();
	if (SkeletalMesh)
	{
		RequiredBones.InitializeToAllBones(*SkeletalMesh);
	}
	if (SkeletalMeshComponent)
	{
		ComponentTransform = SkeletalMeshComponent->GetComponentTransform();
	}
}

void FAnimInstanceProxy::Initialize(UAnimInstance* InAnimInstance)
{
	if (AnimInstanceObject == nullptr)
	{
		InitializeObjects(InAnimInstance);
	}
	InitializeRootNode();
}

void FAnimInstanceProxy::InitializeRootNode()
{
	RootNode = GetCustomRootNode();
	if (RootNode)
	{
		RootNode->Initialize_AnyThread(FAnimationInitializeContext(this));
		RootNode->CacheBones_AnyThread(FAnimationCacheBonesContext(this));
	}
}

void FAnimInstanceProxy::CacheBones()
{
	if (RootNode)
	{
		RootNode->CacheBones_AnyThread(FAnimationCacheBonesContext(this));
	}
}

void FAnimInstanceProxy::PreUpdate(UAnimInstance* InAnimInstance, float DeltaSeconds)
{
	(void)InAnimInstance;
	CurrentDeltaSeconds = DeltaSeconds;
	if (SkeletalMeshComponent)
	{
		ComponentTransform = SkeletalMeshComponent->GetComponentTransform();
	}
}

void FAnimInstanceProxy::UpdateAnimationNode(const FAnimationUpdateContext& InContext)
{
	if (RootNode)
	{
		RootNode->Update_AnyThread(InContext);
	}
}

void FAnimInstanceProxy::UpdateAnimation()
{
	Update(CurrentDeltaSeconds);
	UpdateAnimationNode(FAnimationUpdateContext(this, CurrentDeltaSeconds));
}

void FAnimInstanceProxy::EvaluateAnimation(FPoseContext& Output)
{
	if (Evaluate(Output))
	{
		return;
	}
	if (RootNode)
	{
		RootNode->Evaluate_AnyThread(Output);
	}
	else
	{
		Output.ResetToRefPose();
	}
}

FAnimInstanceProxy::FAnimInstanceProxy(UAnimInstance* InAnimInstance) : AnimInstanceObject(InAnimInstance) {}
