// A particle effect of the scene: one of five built-in effect systems (fire, smoke, shower, spark,
// steam) chosen by type and preset and tuned through named user parameters. Every value set is also
// kept as text in a parameter store, so that the document writer can read it back and a copy of
// the node can repeat it.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicEmitterNode.generated.h"

enum EParticleSysParamType : int;

class UNiagaraComponent;
class UNiagaraSystem;
class UParticleSystemComponent;
struct FRandomStream;

UENUM()
enum class EVornicNiagaraParameterType : uint8
{
	eUserParameter_Float = 0,
	eUserParameter_Vector = 1,
	eUserParameter_Color = 2,
};

USTRUCT()
struct VORNICRIZIZIRI_API FVornicEmitterNodeParameter
{
	GENERATED_BODY()

	UPROPERTY()
	FName Name;
	UPROPERTY()
	FString Value;
	UPROPERTY()
	EVornicNiagaraParameterType Type = EVornicNiagaraParameterType::eUserParameter_Float;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicEmitterNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	enum EVornicParticleSystemType : int32
	{
		None = 0,
		Fire = 1,
		Smoke = 2,
		Shower = 3,
		Spark = 4,
		Steam = 5,
	};

	AVornicEmitterNode();

	int32 GetEntityType() const override { return 4; }
	FString GetNodeTypeInfo() const override;
	void HideGUIActor() override;
	void SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag) override;
	AVornicTransformNode* CopyNode(bool bCopyActions) override;
	AVornicTransformNode* CreateNodeType() override;
	void LoadNodeCopyFrom(AVornicTransformNode* Source) override;

	// The system of a type and preset (presets ignore case); none for pairs without an asset.
	UNiagaraSystem* LoadNiagaraSystem(int32 Type, const FString& Preset);
	// Nothing when Type is the current type; else the system is loaded and shown, and the node ends
	// at that type and preset, or at None and "None" without a system.
	void SetParticleSystem(int32 Type, const FString& Preset);
	// The document reader's form; the legacy shower look has no system of its own.
	void SetParticleSystem(int32 Type, const FString& Preset, bool /*bLegacyShower*/) { SetParticleSystem(Type, Preset); }
	int32 GetParticleSystemType() const { return ParticleSystemType; }
	const FString& GetParticleSystemPreset() const { return ParticleSystemPreset; }
	bool GetSmokeEnabled() const { return bSmokeEnabled; }
	void SetSmokeEnabled(bool bEnabled);

	void SetParticleParameter(FName Name, float Value);
	void SetParticleParameter(FName Name, FVector Value);
	void SetParticleParameter(FName Name, FLinearColor Value);
	// False (Out unchanged) when the parameter was never set.
	bool GetParticleParameter(FName Name, float& Out) const;
	bool GetParticleParameter(FName Name, FVector& Out) const;
	bool GetParticleParameter(FName Name, FLinearColor& Out) const;
	bool GetParticleParameter(FName Name, bool& Out) const;
	// The store's names and kinds, in store order.
	void ListParameterNamesAndTypes(TArray<TPair<FName, EVornicNiagaraParameterType>>& List) const;
	// The legacy component's instance parameters: names and legacy kinds.
	void ListParameterNamesAndTypes(TArray<TPair<FName, EParticleSysParamType>>& List) const;
	const TArray<FVornicEmitterNodeParameter>& GetParameters() const { return Parameters; }
	// Repeats another emitter's system and parameters here.
	void CopyEmitterDataFrom(const AVornicEmitterNode* Source);

	UPROPERTY()
	UNiagaraComponent* NiagaraComponent = nullptr;
	UPROPERTY()
	UParticleSystemComponent* ParticleComponent = nullptr;

private:
	bool HasLegacySystem() const;
	const FVornicEmitterNodeParameter* FindParameter(FName Name) const;
	void Store(FName Name, const FString& Text, EVornicNiagaraParameterType Type);
	template <typename T>
	void SetParameterOfKind(FName Name, const T& Value, const FString& Text, EVornicNiagaraParameterType Type);

	int32 ParticleSystemType = None;
	FString ParticleSystemPreset = TEXT("None");
	bool bSmokeEnabled = false;
	UPROPERTY()
	TArray<FVornicEmitterNodeParameter> Parameters;
};

// A float for particle assets drawn uniformly between two bounds, each taken from a named float
// parameter of the particle component that evaluates it (the defaults otherwise).
UCLASS()
class VORNICRIZIZIRI_API UVornicDistributionFloatUniformParam : public UObject
{
	GENERATED_BODY()

public:
	float GetValue(float Time, UObject* Data, FRandomStream* Stream) const;
	bool CanBeBaked() const { return false; }

	UPROPERTY()
	FName MaxParameterName;
	UPROPERTY()
	FName MinParameterName;
	UPROPERTY()
	float DefaultMax = 0.f;
	UPROPERTY()
	float DefaultMin = 0.f;
};
