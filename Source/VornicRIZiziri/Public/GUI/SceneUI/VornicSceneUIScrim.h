// A full-size dimmed backdrop that takes every click, so nothing behind a popup can be clicked.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicSceneUIScrim.generated.h"

class UBorder;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIScrim : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Clamped to 0..1; repaints the backdrop in the palette's deep background colour.
	void SetScrimOpacity(float Alpha);
	float GetScrimOpacity() const { return Opacity; }
	UBorder* GetFill() const { return Fill; }

protected:
	void BuildLayout() override;

private:
	UPROPERTY(Transient)
	UBorder* Fill = nullptr;
	float Opacity = 0.6f;
};
