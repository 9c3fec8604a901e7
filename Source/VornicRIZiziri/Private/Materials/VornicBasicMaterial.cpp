#include "Materials/VornicBasicMaterial.h"

#include "Data/VornicData.h"
#include "Engine/Texture.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Materials/VornicMaterial.h"
#include "System/VornicViewerGameState.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	const FName LightMapName(TEXT("LightMap"));

	UVornicData* SceneDataOf(const UWorld* World)
	{
		const AVornicViewerGameState* State = World ? Cast<AVornicViewerGameState>(World->GetGameState()) : nullptr;
		UVornicData* Data = State ? State->GetVornicData() : nullptr;
		return IsValid(Data) ? Data : nullptr;
	}
}

UVornicBasicMaterial* UVornicBasicMaterial::Create(EVornicMaterialType Type, UMaterialInterface* ParentMaterial, UObject* InOuter)
{
	UObject* Outer = InOuter ? InOuter : static_cast<UObject*>(GetTransientPackage());
	UVornicBasicMaterial* Material = NewObject<UVornicBasicMaterial>(Outer);
	if (Material)
	{
		Material->SetParentDirect(ParentMaterial);
		Material->MaterialType = Type;
	}
	return Material;
}

void UVornicBasicMaterial::SetParentDirect(UMaterialInterface* NewParent)
{
	if (!NewParent || CanHaveParent(NewParent))
	{
		Parent = NewParent;
	}
}

UVornicData* UVornicBasicMaterial::FindSceneData() const
{
	return SceneDataOf(GetWorld());
}

void UVornicBasicMaterial::SetMaterialParent(UMaterialInterface* NewParent)
{
	if (!IsValid(NewParent))
	{
		return;
	}
	const bool bLightMapped = GetTextureOverride(LightMapName) != nullptr || LightMapTexture != nullptr;
	if (!bLightMapped)
	{
		// Rendering reads parameters on the game thread here, so there is no queue to drain first.
		SetParentDirect(NewParent);
		return;
	}
	FString Name = NewParent->GetName();
	if (Name.Contains(TEXT("Glass"), ESearchCase::IgnoreCase))
	{
		return;
	}
	if (Name.EndsWith(TEXT("Translucent"), ESearchCase::IgnoreCase))
	{
		Name.LeftChopInline(FCString::Strlen(TEXT("Translucent")));
		if (Name.Contains(TEXT("M_NewMetallic"), ESearchCase::IgnoreCase))
		{
			Name = TEXT("M_NewMetallicPaint");
		}
	}
	if (Name.Contains(TEXT("Water"), ESearchCase::IgnoreCase))
	{
		Name = TEXT("GeneralMaterial");
	}
	UVornicData* Data = FindSceneData();
	Parent = Data ? Data->GetUnrealMaterial(Name) : nullptr;
	ParentMaterialName = Name;
}

void UVornicBasicMaterial::CopyBasicMaterial(UVornicBasicMaterial* Source)
{
	UTexture* Saved = GetTextureOverride(LightMapName);
	ClearParameterValues();
	if (Source)
	{
		CopyInterpParameters(Source);
		if (Source != this)
		{
			ExtraParams = Source->ExtraParams;
		}
	}
	if (Saved)
	{
		LightMapTexture = Saved;
		SetTextureParameterValue(LightMapName, Saved);
	}
}

bool UVornicBasicMaterial::GetExtraParam(const FString& Name, FVariant& OutValue) const
{
	if (const FVariant* Found = ExtraParams.Find(Name))
	{
		OutValue = *Found;
		return true;
	}
	return false;
}

void UVornicBasicMaterial::AttachTo(AVornicMaterial* Material)
{
	if (IsValid(AttachedParent))
	{
		AttachedParent->RemovedAttachedBasicMaterial(this);
	}
	AttachedParent = nullptr;
	if (IsValid(Material))
	{
		AttachedParent = Material;
		Material->AttachedBasicMaterials.Add(this);
	}
}

AVornicMaterial* UVornicBasicMaterial::GetAttachedParent() const
{
	return IsValid(AttachedParent) ? AttachedParent : nullptr;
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

UTexture* UVornicBasicMaterial::GetTextureOverride(FName Name) const
{
	for (const FTextureParameterValue& Value : TextureParameterValues)
	{
		if (Value.ParameterInfo.Name == Name)
		{
			return IsValid(Value.ParameterValue.Get()) ? Value.ParameterValue.Get() : nullptr;
		}
	}
	return nullptr;
}

// Bake materials ---------------------------------------------------------------------------------

void UVornicBakeBasicMaterial::ReloadParent(UVornicBasicMaterial* Reference)
{
	if (!Reference)
	{
		return;
	}
	if (IsValid(RefBasicMaterial) && RefBasicMaterial->GetBlendMode() == Reference->GetBlendMode())
	{
		RefBasicMaterial = Reference;
		return;
	}
	const FString Name = Reference->GetBlendMode() == BLEND_Translucent ? TEXT("LightMapMaterialTranslucent") : TEXT("LightMapMaterial");
	UVornicData* Data = SceneDataOf(IsValid(WorldContextActor) ? WorldContextActor->GetWorld() : nullptr);
	SetParentDirect(Data ? Data->GetUnrealMaterial(Name) : nullptr);
	ParentMaterialName = Name;
	RefBasicMaterial = Reference;
}

UTexture* UVornicBakeBasicMaterial::GetLightMap() const
{
	UTexture* Texture = nullptr;
	return GetTextureParameterValue(FMaterialParameterInfo(LightMapName), Texture) ? Texture : nullptr;
}

void UVornicBakeBasicMaterial::CopyBasicMaterial(UVornicBasicMaterial* Source)
{
	if (Source != RefBasicMaterial)
	{
		ReloadParent(Source);
		RefBasicMaterial = Source;
	}
	UTexture* LightMap = GetLightMap();
	ClearParameterValues();
	UVornicBasicMaterial::CopyBasicMaterial(Source);
	SetTextureParameterValue(LightMapName, LightMap);
}
