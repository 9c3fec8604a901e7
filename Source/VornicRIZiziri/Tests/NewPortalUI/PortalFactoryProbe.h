// A portal widget whose building blocks the toolkit tests call directly; its own tree is an
// overlay the tests build into.
#pragma once

#include "CoreMinimal.h"
#include "Components/Overlay.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "PortalFactoryProbe.generated.h"

UCLASS()
class UPortalFactoryProbe : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	using UVornicNewPortalWidget::MakeCompactClamped;
	using UVornicNewPortalWidget::NewChatHoldToCopy;
	using UVornicNewPortalWidget::NewChatMessageText;
	using UVornicNewPortalWidget::NewContactPill;
	using UVornicNewPortalWidget::NewPaddedRoundedBorder;
	using UVornicNewPortalWidget::NewPatternRow;
	using UVornicNewPortalWidget::NewRoundedBorder;
	using UVornicNewPortalWidget::NewText;
	using UVornicNewPortalWidget::NewTextureIcon;
	using UVornicNewPortalWidget::NewWidget;
	using UVornicNewPortalWidget::RegisterFitText;

	UPROPERTY(Transient)
	UOverlay* Root = nullptr;

protected:
	void BuildLayout() override
	{
		Root = NewWidget<UOverlay>();
		WidgetTree->RootWidget = Root;
	}
};
