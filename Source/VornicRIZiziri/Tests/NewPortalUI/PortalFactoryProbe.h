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
	using UVornicNewPortalWidget::NewIcon;
	using UVornicNewPortalWidget::NewPaddedRoundedBorder;
	using UVornicNewPortalWidget::NewPatternRow;
	using UVornicNewPortalWidget::NewRoundedBorder;
	using UVornicNewPortalWidget::NewText;
	using UVornicNewPortalWidget::NewTextureIcon;
	using UVornicNewPortalWidget::NewWidget;
	using UVornicNewPortalWidget::RegisterFitText;

	UPROPERTY(Transient)
	UOverlay* Root = nullptr;
	// The font scale it declares for what it builds (0: none).
	float DeclaredScale = 0.f;
	float DeclaredFontScale() const override { return DeclaredScale; }

protected:
	void BuildLayout() override
	{
		Root = NewWidget<UOverlay>();
		WidgetTree->RootWidget = Root;
	}
};
