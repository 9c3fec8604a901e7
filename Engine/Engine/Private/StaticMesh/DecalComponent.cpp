#include "Components/DecalComponent.h"

#include "Engine/DecalActor.h"
#include "GameFramework/Actor.h"
#include "Materials/MaterialInstanceDynamic.h"

UDecalComponent::UDecalComponent() : bDestroyOwnerAfterFade(true)
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = true;
}

void UDecalComponent::SetDecalMaterial(UMaterialInterface* NewDecalMaterial)
{
	DecalMaterial = NewDecalMaterial;
	MarkRenderStateDirty();
}

UMaterialInstanceDynamic* UDecalComponent::CreateDynamicMaterialInstance()
{
	if (DecalMaterial == nullptr)
	{
		return nullptr;
	}
	if (UMaterialInstanceDynamic* Existing = Cast<UMaterialInstanceDynamic>(DecalMaterial.Get()))
	{
		return Existing;
	}
	UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(DecalMaterial, this);
	SetDecalMaterial(Instance);
	return Instance;
}

void UDecalComponent::SetSortOrder(int32 Value)
{
	SortOrder = Value;
	MarkRenderStateDirty();
}

void UDecalComponent::SetFadeScreenSize(float NewFadeScreenSize)
{
	FadeScreenSize = FMath::Max(0.f, NewFadeScreenSize);
	MarkRenderStateDirty();
}

void UDecalComponent::SetFadeOut(float StartDelay, float Duration, bool DestroyOwnerAfterFade)
{
	FadeStartDelay = FMath::Max(0.f, StartDelay);
	FadeDuration = FMath::Max(0.f, Duration);
	bDestroyOwnerAfterFade = DestroyOwnerAfterFade;
	bFadingOut = true;
	bFadingIn = false;
	FadeClock = 0.f;
}

void UDecalComponent::SetFadeIn(float StartDelay, float Duaration)
{
	FadeInStartDelay = FMath::Max(0.f, StartDelay);
	FadeInDuration = FMath::Max(0.f, Duaration);
	bFadingIn = true;
	bFadingOut = false;
	FadeClock = 0.f;
}

float UDecalComponent::GetFadeAlpha() const
{
	if (bFadingOut)
	{
		if (FadeClock <= FadeStartDelay)
		{
			return 1.f;
		}
		return FadeDuration > 0.f ? FMath::Clamp(1.f - (FadeClock - FadeStartDelay) / FadeDuration, 0.f, 1.f) : 0.f;
	}
	if (bFadingIn)
	{
		if (FadeClock <= FadeInStartDelay)
		{
			return 0.f;
		}
		return FadeInDuration > 0.f ? FMath::Clamp((FadeClock - FadeInStartDelay) / FadeInDuration, 0.f, 1.f) : 1.f;
	}
	return 1.f;
}

FTransform UDecalComponent::GetTransformIncludingDecalSize() const
{
	FTransform T = GetComponentTransform();
	T.SetScale3D(T.GetScale3D() * DecalSize);
	return T;
}

FBoxSphereBounds UDecalComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	return FBoxSphereBounds(FBox(-DecalSize.GetAbs(), DecalSize.GetAbs())).TransformBy(LocalToWorld);
}

void UDecalComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	USceneComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (!bFadingOut && !bFadingIn)
	{
		return;
	}
	const float Before = GetFadeAlpha();
	FadeClock += DeltaTime;
	if (GetFadeAlpha() != Before)
	{
		MarkRenderStateDirty();
	}
	if (bFadingOut && bDestroyOwnerAfterFade && FadeClock >= FadeStartDelay + FadeDuration)
	{
		bFadingOut = false;
		if (AActor* Owner = GetOwner())
		{
			Owner->Destroy();
		}
	}
}

ADecalActor::ADecalActor()
{
	Decal = CreateDefaultSubobject<UDecalComponent>(TEXT("NewDecalComponent"));
	SetRootComponent(Decal);
}

void ADecalActor::SetDecalMaterial(UMaterialInterface* NewDecalMaterial)
{
	if (Decal)
	{
		Decal->SetDecalMaterial(NewDecalMaterial);
	}
}

UMaterialInterface* ADecalActor::GetDecalMaterial() const
{
	return Decal ? Decal->GetDecalMaterial() : nullptr;
}
