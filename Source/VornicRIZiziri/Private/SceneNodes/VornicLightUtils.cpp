#include "SceneNodes/VornicLightUtils.h"

#include "Components/DirectionalLightComponent.h"
#include "Components/PointLightComponent.h"
#include "Components/RectLightComponent.h"
#include "Components/SpotLightComponent.h"
#include "Dom/JsonObject.h"

TSharedPtr<FJsonObject> FVornicLightUtils::ToJsonObject(const ULightComponent* Light)
{
	if (!IsValid(Light))
	{
		return nullptr;
	}
	TSharedPtr<FJsonObject> Json = MakeShared<FJsonObject>();
	const TCHAR* Type = TEXT("Point");
	if (Cast<const USpotLightComponent>(Light))
	{
		Type = TEXT("Spot");
	}
	else if (Cast<const URectLightComponent>(Light))
	{
		Type = TEXT("Rect");
	}
	else if (Cast<const UDirectionalLightComponent>(Light))
	{
		Type = TEXT("Directional");
	}
	Json->SetStringField(TEXT("LightType"), Type);
	const FLinearColor Color = Light->GetLightColor();
	TSharedPtr<FJsonObject> ColorJson = MakeShared<FJsonObject>();
	ColorJson->SetNumberField(TEXT("R"), Color.R);
	ColorJson->SetNumberField(TEXT("G"), Color.G);
	ColorJson->SetNumberField(TEXT("B"), Color.B);
	ColorJson->SetNumberField(TEXT("A"), Color.A);
	Json->SetObjectField(TEXT("LightColor"), ColorJson);
	Json->SetNumberField(TEXT("LightPower"), Light->Intensity);
	Json->SetBoolField(TEXT("bCastShadows"), Light->CastShadows != 0);

	if (const ULocalLightComponent* Local = Cast<const ULocalLightComponent>(Light))
	{
		Json->SetNumberField(TEXT("AttenuationRadius"), Local->AttenuationRadius);
	}
	if (const UPointLightComponent* Point = Cast<const UPointLightComponent>(Light))
	{
		Json->SetNumberField(TEXT("SourceRadius"), Point->SourceRadius);
		Json->SetNumberField(TEXT("SourceLength"), Point->SourceLength);
	}
	if (const USpotLightComponent* Spot = Cast<const USpotLightComponent>(Light))
	{
		Json->SetNumberField(TEXT("InnerConeAngle"), Spot->InnerConeAngle);
		Json->SetNumberField(TEXT("OuterConeAngle"), Spot->OuterConeAngle);
	}
	if (const URectLightComponent* Rect = Cast<const URectLightComponent>(Light))
	{
		Json->SetNumberField(TEXT("SourceWidth"), Rect->SourceWidth);
		Json->SetNumberField(TEXT("SourceHeight"), Rect->SourceHeight);
		Json->SetNumberField(TEXT("BarnDoorAngle"), Rect->BarnDoorAngle);
		Json->SetNumberField(TEXT("BarnDoorLength"), Rect->BarnDoorLength);
	}
	if (const UDirectionalLightComponent* Directional = Cast<const UDirectionalLightComponent>(Light))
	{
		Json->SetNumberField(TEXT("LightSourceAngle"), Directional->LightSourceAngle);
	}
	return Json;
}
