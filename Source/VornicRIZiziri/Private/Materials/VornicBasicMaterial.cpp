#include "Materials/VornicBasicMaterial.h"

#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

UVornicBasicMaterial* UVornicBasicMaterial::Create(EVornicMaterialType Type, UMaterialInterface* ParentMaterial, UObject* InOuter)
{
	UObject* Outer = InOuter ? InOuter : static_cast<UObject*>(GetTransientPackage());
	UVornicBasicMaterial* Material = NewObject<UVornicBasicMaterial>(Outer);
	if (Material)
	{
		Material->Parent = ParentMaterial;
		Material->MaterialType = Type;
		if (ParentMaterial)
		{
			Material->ParentMaterialName = ParentMaterial->GetName();
		}
	}
	return Material;
}

bool UVornicBasicMaterial::GetScalarOverride(FName Name, float& OutValue) const
{
	for (const FScalarParameterValue& Value : ScalarParameterValues)
	{
		if (Value.ParameterInfo.Name == Name)
		{
			OutValue = Value.ParameterValue;
			return true;
		}
	}
	return false;
}

bool UVornicBasicMaterial::GetVectorOverride(FName Name, FLinearColor& OutValue) const
{
	for (const FVectorParameterValue& Value : VectorParameterValues)
	{
		if (Value.ParameterInfo.Name == Name)
		{
			OutValue = Value.ParameterValue;
			return true;
		}
	}
	return false;
}
