// The legacy particle effects: a particle system asset and the component that shows one, with its
// instance parameters (name, kind and value) set and read by name.
#pragma once

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "UObject/Object.h"
#include "ParticleSystemComponent.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UParticleSystem : public UObject
{
	GENERATED_BODY()
};

UENUM()
enum EParticleSysParamType : int
{
	PSPT_None,
	PSPT_Scalar,
	PSPT_ScalarRand,
	PSPT_Vector,
	PSPT_VectorRand,
	PSPT_Color,
	PSPT_Actor,
	PSPT_Material,
	PSPT_VectorUnitRand,
};

USTRUCT()
struct ENGINE_API FParticleSysParam
{
	GENERATED_BODY()

	UPROPERTY()
	FName Name;
	UPROPERTY()
	TEnumAsByte<EParticleSysParamType> ParamType = PSPT_None;
	UPROPERTY()
	float Scalar = 0.f;
	UPROPERTY()
	FVector Vector = FVector::ZeroVector;
	UPROPERTY()
	FColor Color = FColor::White;
};

UCLASS(BlueprintType)
class ENGINE_API UParticleSystemComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	UParticleSystem* Template = nullptr;
	UPROPERTY()
	TArray<FParticleSysParam> InstanceParameters;

	void SetTemplate(UParticleSystem* NewTemplate) { Template = NewTemplate; }
	// The system shown (null: none).
	UParticleSystem* GetFXSystemAsset() const { return Template; }

	void SetFloatParameter(FName Name, float Value);
	void SetVectorParameter(FName Name, FVector Value);
	void SetColorParameter(FName Name, FLinearColor Value);
	// False (Out unchanged) when no parameter of that name and kind was set.
	bool GetFloatParameter(FName Name, float& Out) const;
	bool GetVectorParameter(FName Name, FVector& Out) const;
	bool GetColorParameter(FName Name, FLinearColor& Out) const;

	void ActivateSystem(bool bFlagAsJustAttached = false) { (void)bFlagAsJustAttached; Activate(false); }
	void DeactivateSystem() { Deactivate(); }

private:
	FParticleSysParam& FindOrAdd(FName Name, EParticleSysParamType Type);
	const FParticleSysParam* Find(FName Name, EParticleSysParamType Type) const;
};
