#include "Materials/Material.h"

#include "Materials/MaterialInstance.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "PhysicalMaterials/PhysicalMaterial.h"
#include "Templates/Casts.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogMaterial, Log, All);

// ---- UMaterialInterface: everything through the master material.

bool UMaterialInterface::GetScalarParameterValue(const FMaterialParameterInfo& ParameterInfo, float& OutValue, bool bOveriddenOnly) const
{
	const UMaterial* Master = GetMaterial();
	return Master != nullptr && Master != this && Master->GetScalarParameterValue(ParameterInfo, OutValue, bOveriddenOnly);
}

bool UMaterialInterface::GetVectorParameterValue(const FMaterialParameterInfo& ParameterInfo, FLinearColor& OutValue, bool bOveriddenOnly) const
{
	const UMaterial* Master = GetMaterial();
	return Master != nullptr && Master != this && Master->GetVectorParameterValue(ParameterInfo, OutValue, bOveriddenOnly);
}

bool UMaterialInterface::GetTextureParameterValue(const FMaterialParameterInfo& ParameterInfo, UTexture*& OutValue, bool bOveriddenOnly) const
{
	const UMaterial* Master = GetMaterial();
	return Master != nullptr && Master != this && Master->GetTextureParameterValue(ParameterInfo, OutValue, bOveriddenOnly);
}

namespace
{
	template <typename MapType>
	void CollectNames(const MapType& Map, TArray<FMaterialParameterInfo>& OutInfo, TArray<FGuid>& OutIds)
	{
		OutInfo.Reset();
		OutIds.Reset();
		for (const auto& Pair : Map)
		{
			OutInfo.Add(FMaterialParameterInfo(Pair.Key));
			OutIds.Add(FGuid());
		}
	}
}

void UMaterialInterface::GetAllScalarParameterInfo(TArray<FMaterialParameterInfo>& OutParameterInfo, TArray<FGuid>& OutParameterIds) const
{
	if (const UMaterial* Master = GetMaterial())
	{
		CollectNames(Master->GetScalarParameters(), OutParameterInfo, OutParameterIds);
	}
}

void UMaterialInterface::GetAllVectorParameterInfo(TArray<FMaterialParameterInfo>& OutParameterInfo, TArray<FGuid>& OutParameterIds) const
{
	if (const UMaterial* Master = GetMaterial())
	{
		CollectNames(Master->GetVectorParameters(), OutParameterInfo, OutParameterIds);
	}
}

void UMaterialInterface::GetAllTextureParameterInfo(TArray<FMaterialParameterInfo>& OutParameterInfo, TArray<FGuid>& OutParameterIds) const
{
	if (const UMaterial* Master = GetMaterial())
	{
		CollectNames(Master->GetTextureParameters(), OutParameterInfo, OutParameterIds);
	}
}

EBlendMode UMaterialInterface::GetBlendMode() const
{
	const UMaterial* Master = GetMaterial();
	return Master && Master != this ? Master->GetBlendMode() : BLEND_Opaque;
}

bool UMaterialInterface::IsTwoSided() const
{
	const UMaterial* Master = GetMaterial();
	return Master && Master != this ? Master->IsTwoSided() : false;
}

EMaterialShadingModel UMaterialInterface::GetShadingModel() const
{
	const UMaterial* Master = GetMaterial();
	return Master && Master != this ? Master->GetShadingModel() : MSM_DefaultLit;
}

// ---- UMaterial

bool UMaterial::GetScalarParameterValue(const FMaterialParameterInfo& ParameterInfo, float& OutValue, bool bOveriddenOnly) const
{
	const float* Found = ScalarParameters.Find(ParameterInfo.Name);
	if (Found == nullptr || bOveriddenOnly)
	{
		return false;
	}
	OutValue = *Found;
	return true;
}

bool UMaterial::GetVectorParameterValue(const FMaterialParameterInfo& ParameterInfo, FLinearColor& OutValue, bool bOveriddenOnly) const
{
	const FLinearColor* Found = VectorParameters.Find(ParameterInfo.Name);
	if (Found == nullptr || bOveriddenOnly)
	{
		return false;
	}
	OutValue = *Found;
	return true;
}

bool UMaterial::GetTextureParameterValue(const FMaterialParameterInfo& ParameterInfo, UTexture*& OutValue, bool bOveriddenOnly) const
{
	const TObjectPtr<UTexture>* Found = TextureParameters.Find(ParameterInfo.Name);
	if (Found == nullptr || bOveriddenOnly)
	{
		return false;
	}
	OutValue = *Found;
	return true;
}

void UMaterial::SetScalarParameterDefault(FName Name, float DefaultValue)
{
	if (!Name.IsNone())
	{
		ScalarParameters.Add(Name, DefaultValue);
	}
}

void UMaterial::SetVectorParameterDefault(FName Name, const FLinearColor& DefaultValue)
{
	if (!Name.IsNone())
	{
		VectorParameters.Add(Name, DefaultValue);
	}
}

void UMaterial::SetTextureParameterDefault(FName Name, UTexture* DefaultValue)
{
	if (!Name.IsNone())
	{
		TextureParameters.Add(Name, DefaultValue);
	}
}

UMaterial* UMaterial::GetDefaultMaterial(EMaterialDomain Domain)
{
	static UMaterial* Defaults[MD_MAX] = {};
	const int32 Index = (Domain >= 0 && Domain < MD_MAX) ? int32(Domain) : 0;
	if (Defaults[Index] == nullptr || !IsValid(Defaults[Index]))
	{
		static const TCHAR* Names[MD_MAX] = {TEXT("DefaultMaterial"), TEXT("DefaultDeferredDecalMaterial"), TEXT("DefaultLightFunctionMaterial"),
			TEXT("DefaultVolumeMaterial"), TEXT("DefaultPostProcessMaterial"), TEXT("DefaultUIMaterial")};
		UMaterial* M = NewObject<UMaterial>(GetTransientPackage(), UMaterial::StaticClass(), FName(Names[Index]));
		M->MaterialDomain = static_cast<EMaterialDomain>(Index);
		M->AddToRoot();
		Defaults[Index] = M;
	}
	return Defaults[Index];
}

// ---- UMaterialInstance

UMaterial* UMaterialInstance::GetMaterial()
{
	return const_cast<UMaterial*>(static_cast<const UMaterialInstance*>(this)->GetMaterial());
}

const UMaterial* UMaterialInstance::GetMaterial() const
{
	// Walk the parents; a chain longer than any real one is treated as broken.
	const UMaterialInterface* Current = Parent;
	for (int32 Depth = 0; Current != nullptr && Depth < 64; ++Depth)
	{
		if (const UMaterialInstance* Instance = Cast<const UMaterialInstance>(Current))
		{
			Current = Instance->Parent;
			continue;
		}
		return Current->GetMaterial();
	}
	return nullptr;
}

namespace
{
	template <typename ArrayType>
	auto* FindOverride(ArrayType& Array, FName Name)
	{
		for (auto& Entry : Array)
		{
			if (Entry.ParameterInfo.Name == Name)
			{
				return &Entry;
			}
		}
		return static_cast<decltype(&Array[0])>(nullptr);
	}
}

bool UMaterialInstance::GetScalarParameterValue(const FMaterialParameterInfo& ParameterInfo, float& OutValue, bool bOveriddenOnly) const
{
	const UMaterial* Master = GetMaterial();
	if (Master == nullptr || !Master->HasScalarParameter(ParameterInfo.Name))
	{
		return false;
	}
	// Nearest override along the chain, else the master's default.
	const UMaterialInterface* Current = this;
	for (int32 Depth = 0; Current != nullptr && Depth < 64; ++Depth)
	{
		const UMaterialInstance* Instance = Cast<const UMaterialInstance>(Current);
		if (Instance == nullptr)
		{
			break;
		}
		if (const FScalarParameterValue* Found = FindOverride(Instance->ScalarParameterValues, ParameterInfo.Name))
		{
			OutValue = Found->ParameterValue;
			return true;
		}
		Current = Instance->Parent;
	}
	return !bOveriddenOnly && Master->GetScalarParameterValue(ParameterInfo, OutValue, false);
}

bool UMaterialInstance::GetVectorParameterValue(const FMaterialParameterInfo& ParameterInfo, FLinearColor& OutValue, bool bOveriddenOnly) const
{
	const UMaterial* Master = GetMaterial();
	if (Master == nullptr || !Master->HasVectorParameter(ParameterInfo.Name))
	{
		return false;
	}
	const UMaterialInterface* Current = this;
	for (int32 Depth = 0; Current != nullptr && Depth < 64; ++Depth)
	{
		const UMaterialInstance* Instance = Cast<const UMaterialInstance>(Current);
		if (Instance == nullptr)
		{
			break;
		}
		if (const FVectorParameterValue* Found = FindOverride(Instance->VectorParameterValues, ParameterInfo.Name))
		{
			OutValue = Found->ParameterValue;
			return true;
		}
		Current = Instance->Parent;
	}
	return !bOveriddenOnly && Master->GetVectorParameterValue(ParameterInfo, OutValue, false);
}

bool UMaterialInstance::GetTextureParameterValue(const FMaterialParameterInfo& ParameterInfo, UTexture*& OutValue, bool bOveriddenOnly) const
{
	const UMaterial* Master = GetMaterial();
	if (Master == nullptr || !Master->HasTextureParameter(ParameterInfo.Name))
	{
		return false;
	}
	const UMaterialInterface* Current = this;
	for (int32 Depth = 0; Current != nullptr && Depth < 64; ++Depth)
	{
		const UMaterialInstance* Instance = Cast<const UMaterialInstance>(Current);
		if (Instance == nullptr)
		{
			break;
		}
		if (const FTextureParameterValue* Found = FindOverride(Instance->TextureParameterValues, ParameterInfo.Name))
		{
			OutValue = Found->ParameterValue;
			return true;
		}
		Current = Instance->Parent;
	}
	return !bOveriddenOnly && Master->GetTextureParameterValue(ParameterInfo, OutValue, false);
}

UPhysicalMaterial* UMaterialInstance::GetPhysicalMaterial() const
{
	if (PhysMaterial)
	{
		return PhysMaterial.Get();
	}
	return Parent ? Parent->GetPhysicalMaterial() : nullptr;
}

EBlendMode UMaterialInstance::GetBlendMode() const
{
	const UMaterial* Master = GetMaterial();
	return Master ? Master->GetBlendMode() : BLEND_Opaque;
}

bool UMaterialInstance::IsTwoSided() const
{
	const UMaterial* Master = GetMaterial();
	return Master ? Master->IsTwoSided() : false;
}

EMaterialShadingModel UMaterialInstance::GetShadingModel() const
{
	const UMaterial* Master = GetMaterial();
	return Master ? Master->GetShadingModel() : MSM_DefaultLit;
}

void UMaterialInstance::SetScalarOverride(FName Name, float Value)
{
	if (FScalarParameterValue* Found = FindOverride(ScalarParameterValues, Name))
	{
		Found->ParameterValue = Value;
		return;
	}
	FScalarParameterValue& Entry = ScalarParameterValues.AddDefaulted_GetRef();
	Entry.ParameterInfo = FMaterialParameterInfo(Name);
	Entry.ParameterValue = Value;
}

void UMaterialInstance::SetVectorOverride(FName Name, const FLinearColor& Value)
{
	if (FVectorParameterValue* Found = FindOverride(VectorParameterValues, Name))
	{
		Found->ParameterValue = Value;
		return;
	}
	FVectorParameterValue& Entry = VectorParameterValues.AddDefaulted_GetRef();
	Entry.ParameterInfo = FMaterialParameterInfo(Name);
	Entry.ParameterValue = Value;
}

void UMaterialInstance::SetTextureOverride(FName Name, UTexture* Value)
{
	if (FTextureParameterValue* Found = FindOverride(TextureParameterValues, Name))
	{
		Found->ParameterValue = Value;
		return;
	}
	FTextureParameterValue& Entry = TextureParameterValues.AddDefaulted_GetRef();
	Entry.ParameterInfo = FMaterialParameterInfo(Name);
	Entry.ParameterValue = Value;
}

void UMaterialInstance::ClearOverrides()
{
	ScalarParameterValues.Reset();
	VectorParameterValues.Reset();
	TextureParameterValues.Reset();
}

bool UMaterialInstance::CanHaveParent(const UMaterialInterface* NewParent) const
{
	const UMaterialInterface* Current = NewParent;
	for (int32 Depth = 0; Current != nullptr && Depth < 64; ++Depth)
	{
		if (Current == this)
		{
			return false;
		}
		const UMaterialInstance* Instance = Cast<const UMaterialInstance>(Current);
		if (Instance == nullptr)
		{
			return true;
		}
		Current = Instance->Parent;
	}
	return Current == nullptr;
}

bool UMaterialInstanceConstant::SetParentEditorOnly(UMaterialInterface* NewParent)
{
	if (!CanHaveParent(NewParent))
	{
		UE_LOG(LogMaterial, Warning, TEXT("%s: refused a parent that would make a cycle"), *GetName());
		return false;
	}
	Parent = NewParent;
	return true;
}

// ---- UMaterialInstanceDynamic

UMaterialInstanceDynamic* UMaterialInstanceDynamic::Create(UMaterialInterface* ParentMaterial, UObject* InOuter, FName Name)
{
	if (ParentMaterial == nullptr)
	{
		return nullptr;
	}
	UObject* Outer = InOuter ? InOuter : GetTransientPackage();
	UMaterialInstanceDynamic* MID = NewObject<UMaterialInstanceDynamic>(Outer, UMaterialInstanceDynamic::StaticClass(), Name);
	if (MID)
	{
		MID->Parent = ParentMaterial;
	}
	return MID;
}

float UMaterialInstanceDynamic::K2_GetScalarParameterValue(FName ParameterName)
{
	float Value = 0.f;
	GetScalarParameterValue(FMaterialParameterInfo(ParameterName), Value);
	return Value;
}

FLinearColor UMaterialInstanceDynamic::K2_GetVectorParameterValue(FName ParameterName)
{
	FLinearColor Value = FLinearColor::Black;
	GetVectorParameterValue(FMaterialParameterInfo(ParameterName), Value);
	return Value;
}

UTexture* UMaterialInstanceDynamic::K2_GetTextureParameterValue(FName ParameterName)
{
	UTexture* Value = nullptr;
	GetTextureParameterValue(FMaterialParameterInfo(ParameterName), Value);
	return Value;
}

void UMaterialInstanceDynamic::CopyParameterOverrides(UMaterialInstance* MaterialInstance)
{
	if (MaterialInstance == nullptr || MaterialInstance == this)
	{
		return;
	}
	// Only the values: the instance keeps its own parent.
	ClearOverrides();
	ScalarParameterValues = MaterialInstance->ScalarParameterValues;
	VectorParameterValues = MaterialInstance->VectorParameterValues;
	TextureParameterValues = MaterialInstance->TextureParameterValues;
}
