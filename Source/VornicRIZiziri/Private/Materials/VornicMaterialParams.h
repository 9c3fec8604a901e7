// Reading the parameters of a basic material as the typed model does: by name, the instance's own
// value or else its master's; a parameter the master does not declare leaves the default. Extra
// values read as their kind or the default.
#pragma once

#include "CoreMinimal.h"
#include "Materials/VornicBasicMaterial.h"

namespace VornicMaterialParams
{
	inline float ReadScalar(const UVornicBasicMaterial* Material, const TCHAR* Name, float Default)
	{
		float Value = Default;
		return Material && Material->GetScalarParameterValue(FMaterialParameterInfo(Name), Value) ? Value : Default;
	}

	inline bool HasScalar(const UVornicBasicMaterial* Material, const TCHAR* Name)
	{
		float Value = 0.0f;
		return Material && Material->GetScalarParameterValue(FMaterialParameterInfo(Name), Value);
	}

	inline FLinearColor ReadVector(const UVornicBasicMaterial* Material, const TCHAR* Name, const FLinearColor& Default)
	{
		FLinearColor Value = Default;
		return Material && Material->GetVectorParameterValue(FMaterialParameterInfo(Name), Value) ? Value : Default;
	}

	inline float ExtraFloat(const UVornicBasicMaterial* Material, const TCHAR* Name, float Default = 0.0f)
	{
		FVariant Value;
		if (Material && Material->GetExtraParam(Name, Value))
		{
			if (Value.GetType() == EVariantTypes::Float)
			{
				return Value.GetValue<float>();
			}
			if (Value.GetType() == EVariantTypes::Double)
			{
				return static_cast<float>(Value.GetValue<double>());
			}
		}
		return Default;
	}

	inline bool ExtraBool(const UVornicBasicMaterial* Material, const TCHAR* Name, bool Default = false)
	{
		FVariant Value;
		return Material && Material->GetExtraParam(Name, Value) && Value.GetType() == EVariantTypes::Bool ? Value.GetValue<bool>() : Default;
	}

	inline FLinearColor ExtraColor(const UVornicBasicMaterial* Material, const TCHAR* Name, const FLinearColor& Default = FLinearColor(0, 0, 0, 1))
	{
		FVariant Value;
		return Material && Material->GetExtraParam(Name, Value) && Value.GetType() == EVariantTypes::LinearColor ? Value.GetValue<FLinearColor>() : Default;
	}
}
