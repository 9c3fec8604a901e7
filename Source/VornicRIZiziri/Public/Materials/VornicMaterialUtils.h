// The typed material model on basic materials: type names, the master material each type runs on,
// type-aware reading and writing of the shared parameters, type conversion, texture slots and the
// material's JSON form (which brings late joiners up to date). Stateless; game thread only. A null
// basic material, or one marked as garbage, counts as absent everywhere.
#pragma once

#include "CoreMinimal.h"
#include "Materials/VornicMaterialTypes.h"
#include "Templates/SharedPointer.h"

class FJsonObject;
class UMaterialInterface;
class UObject;
class UTexture;
class UVornicBasicMaterial;
class UVornicData;

class VORNICRIZIZIRI_API FVornicMaterialUtils
{
public:
	static const TCHAR* const LEGACY_MIRROR_MASTER;

	// Types and masters -----------------------------------------------------------------------------
	// "Default", "Glass", ...; empty for a value outside the table.
	static FString GetMaterialTypeName(EVornicMaterialType Type);
	// The type of that name, ignoring case; eVornicDefault for an empty or unknown name.
	static EVornicMaterialType GetMaterialTypeFromName(const FString& Name);
	// The master for the type, opacity and mask; bOutTranslucent = (Alpha < 1), and for a mirror
	// also when masked.
	static FString GetMaterialParent(EVornicMaterialType Type, float Alpha, bool bMask, bool& bOutTranslucent, bool bLegacyMirror);
	// The names of every master material the registry holds, plain ones first, then the clipping
	// variants.
	static const TArray<FString>& GetMasterMaterialNames();
	// The asset path of a master ("/Game/Material/N.N", clipping variants under ClippingMaterials).
	static FString GetMasterMaterialPath(const FString& Name);
	// Whether the material's root (its first ancestor that is not an instance) is the legacy mirror.
	static bool IsLegacyMirror(const UMaterialInterface* Material);
	// Re-parents onto the master the current type, alpha and mask ask for; true when it changed.
	static bool ReloadMaterialParent(UVornicBasicMaterial* Material, UVornicData* Data);
	static bool CanEditAlpha(const UVornicBasicMaterial* Material);

	// Shared parameters -----------------------------------------------------------------------------
	static FLinearColor GetBaseColor(const UVornicBasicMaterial* Material);
	static void SetBaseColor(UVornicBasicMaterial* Material, const FLinearColor& Color);
	static bool GetEmission(const UVornicBasicMaterial* Material, FLinearColor& Out);
	static float GetAlpha(const UVornicBasicMaterial* Material);
	static bool GetSpecular(const UVornicBasicMaterial* Material, float& Out);
	static void SetSpecular(UVornicBasicMaterial* Material, float Value);
	static bool GetRoughness(const UVornicBasicMaterial* Material, float& Out);
	static bool GetIOR(const UVornicBasicMaterial* Material, float& Out);
	static void SetIOR(UVornicBasicMaterial* Material, float Value);
	static bool HasRoughnessTexture(const UVornicBasicMaterial* Material);
	// Target takes Source's parent, type and parameters.
	static void CopyMaterialParams(UVornicBasicMaterial* Source, UVornicBasicMaterial* Target);
	// A new basic material like Source (parent, type, parameters, extra values) under Outer.
	static UVornicBasicMaterial* DuplicateMaterial(UVornicBasicMaterial* Source, UObject* Outer);

	// Type conversion -------------------------------------------------------------------------------
	// Converts in place, carrying over what the two types share; nothing when the registry lacks the
	// target's master.
	static void ConvertTo(UVornicBasicMaterial* Material, UVornicData* Data, EVornicMaterialType Target);
	// The extra values of the material's current type, at their defaults.
	static void ResetExraParams(UVornicBasicMaterial* Material);

	// Texture slots ---------------------------------------------------------------------------------
	// The slot prefixes in slot order: "Diffuse", "Bump", "Normal", "Opacity", "Roughness".
	static const TArray<FString>& GetTextureSlotPrefixes();
	static void ListMaterialTextures(const UVornicBasicMaterial* Material, TArray<FVornicMaterialTextureInfo>& Out);
	static void GetMaterialTexture(const UVornicBasicMaterial* Material, const FString& Prefix, UTexture*& OutTexture, FVector2D& OutOffset, FVector2D& OutScale);
	// The slot's texture reference ({"file", "scale", "offset"}), null when it has none.
	static TSharedPtr<FJsonObject> GetTextureParam(const FString& Prefix, const UVornicBasicMaterial* Material);
	static void WriteTextures(const TSharedPtr<FJsonObject>& Json, const UVornicBasicMaterial* Material);
	static bool ReadTextures(const TSharedPtr<FJsonObject>& Json, UVornicBasicMaterial* Material, UVornicData* Data);
	// Finds the referenced texture among the scene's textures or in the scene's resource folder
	// (decoding it in the background) and puts it into slot Prefix with its tiling.
	static void LoadTextureIntoMaterial(UVornicBasicMaterial* Material, const TSharedPtr<FJsonObject>& Reference, const FString& Prefix, UVornicData* Data);
	// The resource folder of the scene document open now; empty when none is open.
	static FString GetSceneResourceFolder();

	// JSON form ---------------------------------------------------------------------------------------
	// The material's whole editable state; null for an absent material.
	static TSharedPtr<FJsonObject> ToJsonObject(const UVornicBasicMaterial* Material);
	// A new basic material under Outer from the JSON form; null when the registry lacks its master or
	// its type section is missing.
	static UVornicBasicMaterial* FromJsonObject(const TSharedPtr<FJsonObject>& Json, UVornicData* Data, UObject* Outer);
	static TSharedPtr<FJsonObject> ColorToJson(const FLinearColor& Color);
	static TSharedPtr<FJsonObject> GetColorParamEx(const FString& Name, const UVornicBasicMaterial* Material);
};
