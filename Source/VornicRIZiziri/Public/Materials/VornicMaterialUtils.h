// Conversions of basic materials: their JSON form, which brings late joiners up to date.
#pragma once

#include "CoreMinimal.h"
#include "Materials/VornicMaterialTypes.h"
#include "Templates/SharedPointer.h"

class FJsonObject;
class UVornicBasicMaterial;

class VORNICRIZIZIRI_API FVornicMaterialUtils
{
public:
	// The material's state: "MaterialType", "ParentMaterialName", "Alpha", "HasOpacityTexture",
	// "IsTranslucent", "OpacityTexture" and its "Parameters" ("Scalars", "Vectors"); null without
	// a material.
	static TSharedPtr<FJsonObject> ToJsonObject(const UVornicBasicMaterial* Material);
	// Sets the type, alpha and parameters of a JSON form on the material; false when either is missing.
	static bool ApplyJsonObject(UVornicBasicMaterial* Material, const FJsonObject& Json);

	// The master material of a material instance; sets bTranslucent to (Alpha < 1) first (a mirror is
	// translucent also with an opacity texture).
	static FString GetMaterialParent(EVornicMaterialType Type, float Alpha, bool bHasOpacityTexture, bool& bTranslucent, bool bLegacyMirror);

	// "Default", "Glass", ...; empty for a value outside the table.
	static FString GetMaterialTypeName(EVornicMaterialType Type);
	// The type of that name, ignoring case; eVornicDefault for an empty or unknown name.
	static EVornicMaterialType GetMaterialTypeFromName(const FString& Name);
};
