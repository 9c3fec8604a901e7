// URectLightComponent: light from a rectangle facing along its X axis.
#pragma once

#include "CoreMinimal.h"
#include "Components/LightComponent.h"
#include "Engine/Texture.h"
#include "RectLightComponent.generated.h"

UCLASS(BlueprintType)
class ENGINE_API URectLightComponent : public ULocalLightComponent
{
	GENERATED_BODY()
public:
	ELightComponentType GetLightType() const override { return LightType_Rect; }
	URectLightComponent();

	UPROPERTY(EditAnywhere)
	float SourceWidth = 64.f;
	UPROPERTY(EditAnywhere)
	float SourceHeight = 64.f;
	// Degrees, 0..90.
	UPROPERTY(EditAnywhere)
	float BarnDoorAngle = 88.f;
	UPROPERTY(EditAnywhere)
	float BarnDoorLength = 20.f;
	UPROPERTY(EditAnywhere)
	TObjectPtr<UTexture> SourceTexture;

	void SetSourceWidth(float NewValue);
	void SetSourceHeight(float NewValue);
	void SetBarnDoorAngle(float NewValue);
	void SetBarnDoorLength(float NewValue);
	void SetSourceTexture(UTexture* NewValue);
};
