#include "SceneNodes/VornicLightUtils.h"

#include "Components/DirectionalLightComponent.h"
#include "Components/PointLightComponent.h"
#include "Components/RectLightComponent.h"
#include "Components/SpotLightComponent.h"
#include "Data/VornicData.h"
#include "Dom/JsonObject.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureLightProfile.h"
#include "Engine/World.h"
#include "System/VornicViewerGameState.h"

FString FVornicLightUtils::GetLightTypeName(int32 Type)
{
	switch (Type)
	{
	case LightType_Directional: return TEXT("Directional");
	case LightType_Point: return TEXT("Point");
	case LightType_Spot: return TEXT("Spot");
	case LightType_Rect: return TEXT("Rect");
	default: return FString();
	}
}

TSharedPtr<FJsonObject> FVornicLightUtils::ColorToJson(const FLinearColor& Color)
{
	TSharedPtr<FJsonObject> Json = MakeShared<FJsonObject>();
	Json->SetNumberField(TEXT("R"), Color.R);
	Json->SetNumberField(TEXT("G"), Color.G);
	Json->SetNumberField(TEXT("B"), Color.B);
	Json->SetNumberField(TEXT("A"), Color.A);
	return Json;
}

TSharedPtr<FJsonObject> FVornicLightUtils::ToJsonObject(const ULightComponent* Light)
{
	if (!IsValid(Light))
	{
		return nullptr;
	}
	TSharedPtr<FJsonObject> Json = MakeShared<FJsonObject>();
	const ELightComponentType Type = Light->GetLightType();
	Json->SetStringField(TEXT("LightType"), GetLightTypeName(Type));
	Json->SetObjectField(TEXT("LightColor"), ColorToJson(Light->GetLightColor()));
	Json->SetNumberField(TEXT("LightPower"), Light->Intensity);
	Json->SetBoolField(TEXT("bCastShadows"), Light->CastShadows != 0);
	if (Type == LightType_Point)
	{
		if (!Cast<const UPointLightComponent>(Light))
		{
			return nullptr;
		}
		if (Light->IESTexture)
		{
			WriteIESLight(Json, Light);
		}
		else
		{
			WritePointLight(Json, Light);
		}
	}
	else if (Type == LightType_Spot)
	{
		WriteSpotLight(Json, Light);
	}
	return Json;
}

void FVornicLightUtils::WritePointLight(const TSharedPtr<FJsonObject>& Json, const ULightComponent* Light)
{
	if (const UPointLightComponent* Point = Cast<const UPointLightComponent>(Light))
	{
		TSharedPtr<FJsonObject> Object = MakeShared<FJsonObject>();
		Object->SetNumberField(TEXT("AttenuationRadius"), Point->AttenuationRadius);
		Json->SetObjectField(TEXT("PointLight"), Object);
	}
}

void FVornicLightUtils::WriteSpotLight(const TSharedPtr<FJsonObject>& Json, const ULightComponent* Light)
{
	if (const USpotLightComponent* Spot = Cast<const USpotLightComponent>(Light))
	{
		TSharedPtr<FJsonObject> Object = MakeShared<FJsonObject>();
		Object->SetNumberField(TEXT("InnerConeAngle"), Spot->InnerConeAngle);
		Object->SetNumberField(TEXT("OuterConeAngle"), Spot->OuterConeAngle);
		Object->SetNumberField(TEXT("AttenuationRadius"), Spot->AttenuationRadius);
		Json->SetObjectField(TEXT("SpotLight"), Object);
	}
}

void FVornicLightUtils::WriteIESLight(const TSharedPtr<FJsonObject>& Json, const ULightComponent* Light)
{
	const UPointLightComponent* Point = Cast<const UPointLightComponent>(Light);
	const UWorld* World = Point ? Point->GetWorld() : nullptr;
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = IsValid(GameState) ? GameState->GetVornicData() : nullptr;
	if (!IsValid(Data))
	{
		return;
	}
	TSharedPtr<FJsonObject> Object = MakeShared<FJsonObject>();
	Object->SetStringField(TEXT("IESTexture"), Data->GetTextureFileName(Point->IESTexture));
	Object->SetNumberField(TEXT("LightPowerMultiplier"), Point->IESBrightnessScale);
	Json->SetObjectField(TEXT("IESLight"), Object);
}

ULightComponent* FVornicLightUtils::FromJsonObject(const TSharedPtr<FJsonObject>& Json, UVornicData* SceneData, UObject* Outer)
{
	if (!Json.IsValid() || !IsValid(SceneData) || !IsValid(Outer))
	{
		return nullptr;
	}
	FString TypeName;
	Json->TryGetStringField(TEXT("LightType"), TypeName);
	int32 Type = LightType_Point;
	if (TypeName.Equals(TEXT("Directional"), ESearchCase::IgnoreCase))
	{
		Type = LightType_Directional;
	}
	else if (TypeName.Equals(TEXT("Spot"), ESearchCase::IgnoreCase))
	{
		Type = LightType_Spot;
	}
	else if (TypeName.Equals(TEXT("Rect"), ESearchCase::IgnoreCase))
	{
		Type = LightType_Rect;
	}
	FLinearColor Color(0.f, 0.f, 0.f, 1.f);
	const TSharedPtr<FJsonObject>* ColorJson = nullptr;
	if (Json->TryGetObjectField(TEXT("LightColor"), ColorJson) && ColorJson && ColorJson->IsValid())
	{
		double R = 0, G = 0, B = 0, A = 0;
		(*ColorJson)->TryGetNumberField(TEXT("R"), R);
		(*ColorJson)->TryGetNumberField(TEXT("G"), G);
		(*ColorJson)->TryGetNumberField(TEXT("B"), B);
		(*ColorJson)->TryGetNumberField(TEXT("A"), A);
		Color = FLinearColor(float(R), float(G), float(B), float(A));
	}
	double Power = 0;
	Json->TryGetNumberField(TEXT("LightPower"), Power);
	bool bShadows = false;
	Json->TryGetBoolField(TEXT("bCastShadows"), bShadows);
	FRotator Rotation = FRotator::MakeFromEuler(FVector(0, -90, 0));

	ULightComponent* Light = nullptr;
	switch (Type)
	{
	case LightType_Directional:
		Light = NewObject<UDirectionalLightComponent>(Outer);
		break;
	case LightType_Spot:
		Light = NewObject<USpotLightComponent>(Outer);
		ReadSpotLight(Json, Light, SceneData);
		break;
	case LightType_Rect:
		// Turned the way the document reader turns area lights, so that a rebuilt rect light faces
		// where the read one does.
		Rotation = FRotator::MakeFromEuler(FVector(0, 90, 0));
		Light = NewObject<URectLightComponent>(Outer);
		break;
	default:
		Light = NewObject<UPointLightComponent>(Outer);
		if (Json->HasField(TEXT("IESLight")))
		{
			Rotation = FRotator::MakeFromEuler(FVector(0, 90, 0));
			ReadIESLight(Json, Light, SceneData);
		}
		else
		{
			ReadPointLight(Json, Light, SceneData);
		}
		break;
	}
	Light->SetLightColor(Color, true);
	Light->SetIntensity(float(Power));
	Light->SetCastShadows(bShadows);
	Light->SetRelativeLocationAndRotation(Light->GetRelativeLocation(), Rotation);
	return Light;
}

void FVornicLightUtils::ReadPointLight(const TSharedPtr<FJsonObject>& Json, ULightComponent* Light, UVornicData* /*SceneData*/)
{
	ULocalLightComponent* Local = Cast<ULocalLightComponent>(Light);
	const TSharedPtr<FJsonObject>* Object = nullptr;
	double Radius = 0;
	if (Local && Json->TryGetObjectField(TEXT("PointLight"), Object) && Object && Object->IsValid()
		&& (*Object)->TryGetNumberField(TEXT("AttenuationRadius"), Radius))
	{
		Local->AttenuationRadius = float(Radius);
	}
}

void FVornicLightUtils::ReadSpotLight(const TSharedPtr<FJsonObject>& Json, ULightComponent* Light, UVornicData* /*SceneData*/)
{
	USpotLightComponent* Spot = Cast<USpotLightComponent>(Light);
	const TSharedPtr<FJsonObject>* Object = nullptr;
	if (!Spot || !Json->TryGetObjectField(TEXT("SpotLight"), Object) || !Object || !Object->IsValid())
	{
		return;
	}
	double Value = 0;
	if ((*Object)->TryGetNumberField(TEXT("InnerConeAngle"), Value))
	{
		Spot->SetInnerConeAngle(float(Value));
	}
	if ((*Object)->TryGetNumberField(TEXT("OuterConeAngle"), Value))
	{
		Spot->SetOuterConeAngle(float(Value));
	}
	if ((*Object)->TryGetNumberField(TEXT("AttenuationRadius"), Value))
	{
		Spot->SetAttenuationRadius(float(Value));
	}
}

void FVornicLightUtils::ReadIESLight(const TSharedPtr<FJsonObject>& Json, ULightComponent* Light, UVornicData* SceneData)
{
	const TSharedPtr<FJsonObject>* Object = nullptr;
	if (!Light || !Json->TryGetObjectField(TEXT("IESLight"), Object) || !Object || !Object->IsValid())
	{
		return;
	}
	FString Name;
	if ((*Object)->TryGetStringField(TEXT("IESTexture"), Name) && IsValid(SceneData))
	{
		UTextureLightProfile* Profile = Cast<UTextureLightProfile>(SceneData->GetTexture(Name));
		if (IsValid(Profile))
		{
			Light->SetIESTexture(Profile);
		}
	}
	double Multiplier = 0;
	if ((*Object)->TryGetNumberField(TEXT("LightPowerMultiplier"), Multiplier))
	{
		Light->IESBrightnessScale = float(Multiplier);
	}
}
