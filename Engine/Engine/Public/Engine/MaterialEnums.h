// Render-side enums of materials: blend mode, shading model and domain.
#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "MaterialEnums.generated.h"

// Three plain enums whose values count up from 0 in the order written, each closed by a hidden
// _MAX entry equal to the number of real choices. They are unscoped, so every enumerator lands in
// the surrounding namespace and the prefixes keep the names apart.
UENUM(BlueprintType)
enum EBlendMode : int
{
	BLEND_Opaque UMETA(DisplayName = "Opaque"),
	BLEND_Masked UMETA(DisplayName = "Masked"),
	BLEND_Translucent UMETA(DisplayName = "Translucent"),
	BLEND_Additive UMETA(DisplayName = "Additive"),
	BLEND_Modulate UMETA(DisplayName = "Modulate"),
	BLEND_AlphaComposite UMETA(DisplayName = "AlphaComposite"),
	BLEND_AlphaHoldout UMETA(DisplayName = "AlphaHoldout"),
	// Follows the last mode, so it is 7 here; a new mode goes above it, and one inserted mid-list
	// renumbers those after it.
	BLEND_MAX UMETA(Hidden),
};

UENUM(BlueprintType)
enum EMaterialShadingModel : int
{
	MSM_Unlit UMETA(DisplayName = "Unlit"),
	MSM_DefaultLit UMETA(DisplayName = "Default Lit"),
	MSM_Subsurface UMETA(DisplayName = "Subsurface"),
	MSM_PreintegratedSkin UMETA(DisplayName = "Preintegrated Skin"),
	MSM_ClearCoat UMETA(DisplayName = "Clear Coat"),
	MSM_SubsurfaceProfile UMETA(DisplayName = "Subsurface Profile"),
	MSM_TwoSidedFoliage UMETA(DisplayName = "Two Sided Foliage"),
	MSM_Hair UMETA(DisplayName = "Hair"),
	MSM_Cloth UMETA(DisplayName = "Cloth"),
	MSM_Eye UMETA(DisplayName = "Eye"),
	// 10 here, one past MSM_Eye (9): a bound for loops or table sizes, not a shading model.
	MSM_MAX UMETA(Hidden),
};

UENUM(BlueprintType)
enum EMaterialDomain : int
{
	MD_Surface UMETA(DisplayName = "Surface"),
	MD_DeferredDecal UMETA(DisplayName = "Deferred Decal"),
	MD_LightFunction UMETA(DisplayName = "Light Function"),
	MD_Volume UMETA(DisplayName = "Volume"),
	MD_PostProcess UMETA(DisplayName = "Post Process"),
	MD_UI UMETA(DisplayName = "User Interface"),
	// 6 here; valid domains satisfy 0 <= value < MD_MAX.
	MD_MAX UMETA(Hidden),
};
