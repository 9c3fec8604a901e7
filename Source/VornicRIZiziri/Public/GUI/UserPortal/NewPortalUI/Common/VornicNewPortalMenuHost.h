// Wraps a menu's content so that it is drawn at the popup scale; the menu-content callbacks of the
// portal's anchors return one.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalMenuHost.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalMenuHost : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	UVornicNewPortalMenuHost();

	// Set by the creator before returning the host.
	UPROPERTY(Transient)
	UWidget* Content = nullptr;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
};
