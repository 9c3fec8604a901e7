// UAnimInstance: the animation of one skeletal mesh component. Its proxy holds the evaluation
// state (required bones, graph root); the component updates the instance on its tick and then
// evaluates the proxy into the bone pose.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "AnimInstance.generated.h"

class AActor;
class FAnimInstanceProxy;
class USkeletalMeshComponent;
class USkeleton;
struct FBoneContainer;
struct FPoseContext;

UCLASS(Transient, BlueprintType)
class ENGINE_API UAnimInstance : public UObject
{
	GENERATED_BODY()
public:
	UAnimInstance();
	~UAnimInstance() override;

	// The skeleton of the component's mesh when the instance was initialised.
	UPROPERTY(Transient)
	TObjectPtr<USkeleton> CurrentSkeleton;

	// The component that owns the instance (its outer).
	USkeletalMeshComponent* GetSkelMeshComponent() const;
	USkeletalMeshComponent* GetOwningComponent() const { return GetSkelMeshComponent(); }
	AActor* GetOwningActor() const;

	// Makes the proxy for the component's current mesh (replacing any) and initialises the graph.
	void InitializeAnimation(bool bInDeferRootNodeInitialization = false);
	void UninitializeAnimation();
	// Game-thread update of one frame, then the proxy's update of the graph.
	void UpdateAnimation(float DeltaSeconds, bool bNeedsValidRootMotion = false);
	// Evaluates the pose (reference pose first); false without a proxy or required bones.
	bool EvaluateAnimation(FPoseContext& Output);

	const FBoneContainer& GetRequiredBones() const;
	bool HasProxy() const { return AnimInstanceProxy != nullptr; }

	template <typename T>
	T& GetProxyOnGameThread() { return *static_cast<T*>(GetProxyInternal()); }
	template <typename T>
	const T& GetProxyOnGameThread() const { return *static_cast<const T*>(AnimInstanceProxy); }
	template <typename T>
	T& GetProxyOnAnyThread() { return *static_cast<T*>(GetProxyInternal()); }
	template <typename T>
	const T& GetProxyOnAnyThread() const { return *static_cast<const T*>(AnimInstanceProxy); }

	void BeginDestroy() override;

protected:
	virtual void NativeInitializeAnimation() {}
	virtual void NativeUpdateAnimation(float DeltaSeconds) { (void)DeltaSeconds; }
	virtual void NativeUninitializeAnimation() {}
	// The proxy the instance evaluates with; the base makes a plain one.
	virtual FAnimInstanceProxy* CreateAnimInstanceProxy();
	virtual void DestroyAnimInstanceProxy(FAnimInstanceProxy* InProxy);

private:
	FAnimInstanceProxy* GetProxyInternal();

	FAnimInstanceProxy* AnimInstanceProxy = nullptr;
};
