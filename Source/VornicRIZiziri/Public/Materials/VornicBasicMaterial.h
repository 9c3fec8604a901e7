// The unit of appearance of the viewer: a dynamic instance of one master material that also carries
// the type of the material model, the master's name, a remembered light map and extra named values
// that no master reads (the material JSON and the document writer carry them). Each basic material
// may be attached to one material actor, which copies its parameters into it after every change.
#pragma once

#include "CoreMinimal.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/VornicMaterialTypes.h"
#include "Misc/Variant.h"
#include "UObject/ObjectPtr.h"
#include "VornicBasicMaterial.generated.h"

class AActor;
class AVornicMaterial;
class UTexture;
class UTexture2D;

UCLASS()
class VORNICRIZIZIRI_API UVornicBasicMaterial : public UMaterialInstanceDynamic
{
	GENERATED_BODY()

public:
	// A new basic material of the type on the master, inside the outer (the transient package when
	// null). The parent is set directly (no light-map rules); ParentMaterialName stays empty.
	static UVornicBasicMaterial* Create(EVornicMaterialType Type, UMaterialInterface* ParentMaterial, UObject* InOuter);

	// Re-parents the instance keeping its parameter values. A light-mapped material never moves onto
	// a glass master and always runs on an opaque one (see the .cpp); null parents are ignored.
	void SetMaterialParent(UMaterialInterface* NewParent);
	// This instance's parameters and extra values become a copy of Source's; its own light map stays.
	virtual void CopyBasicMaterial(UVornicBasicMaterial* Source);

	// Extra values: names compare ignoring case; values are floats, booleans or linear colours.
	void SetExtraParam(const FString& Name, const FVariant& Value) { ExtraParams.Add(Name, Value); }
	bool GetExtraParam(const FString& Name, FVariant& OutValue) const;
	const TMap<FString, FVariant>& GetExtraParams() const { return ExtraParams; }
	void ResetExtraParams() { ExtraParams.Reset(); }
	void SetExtraParams(const TMap<FString, FVariant>& InParams) { ExtraParams = InParams; }

	// Attachment to a material actor (detaching from the previous one; null only detaches).
	void AttachTo(AVornicMaterial* Material);
	bool IsAttached() const { return GetAttachedParent() != nullptr; }
	AVornicMaterial* GetAttachedParent() const;

	// The value of an override set on this instance itself; false when none is set.
	bool GetScalarOverride(FName Name, float& OutValue) const;
	bool GetVectorOverride(FName Name, FLinearColor& OutValue) const;
	// The texture this instance itself sets for the parameter (null when none).
	UTexture* GetTextureOverride(FName Name) const;

	// Light map remembered by a parameter copy that kept the instance's own "LightMap".
	UTexture* LightMapTexture = nullptr;
	EVornicMaterialType MaterialType = EVornicMaterialType::eVornicDefault;
	UPROPERTY()
	UTexture2D* PreviewTexture = nullptr;
	// The master the typed model chose ("ParentMaterialName" of the JSON form).
	FString ParentMaterialName;

protected:
	// Puts the parent in place without the light-map rules.
	void SetParentDirect(UMaterialInterface* NewParent);
	// The scene data registry of the material's world, null outside a viewer world.
	class UVornicData* FindSceneData() const;

	TMap<FString, FVariant> ExtraParams;
	UPROPERTY()
	AVornicMaterial* AttachedParent = nullptr;

	friend class FVornicMaterialUtils;
};

// The light-baked variant: copies the look of a reference basic material and keeps its own light
// map, on one of the two light-map masters.
UCLASS()
class VORNICRIZIZIRI_API UVornicBakeBasicMaterial : public UVornicBasicMaterial
{
	GENERATED_BODY()

public:
	// Chooses "LightMapMaterial" or "LightMapMaterialTranslucent" after Reference's blend mode.
	void ReloadParent(UVornicBasicMaterial* Reference);
	// The "LightMap" texture, the instance's own or the master's default.
	UTexture* GetLightMap() const;
	void CopyBasicMaterial(UVornicBasicMaterial* Source) override;

	// An actor of the scene through which the material reaches its registry.
	AActor* WorldContextActor = nullptr;
	UPROPERTY()
	UVornicBasicMaterial* RefBasicMaterial = nullptr;
};
