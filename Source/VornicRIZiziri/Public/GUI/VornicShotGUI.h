// The preview of a captured shot: a designer widget that plays its opening animation once when it
// is constructed. It stays alive between captures and is added to the viewport again for each one.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicUserWidget.h"
#include "VornicShotGUI.generated.h"

class UWidgetAnimation;

UCLASS()
class VORNICRIZIZIRI_API UVornicShotGUI : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	UPROPERTY(meta = (BindWidgetAnimOptional))
	UWidgetAnimation* MainMenuAnimation = nullptr;

protected:
	void NativeConstruct() override;
};
