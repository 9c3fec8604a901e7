// SMenuAnchor: content that can open a menu next to itself (below, above, to a side); the menu is
// drawn over the window and takes pointer hits before anything under it. A click outside closes it.
#pragma once

#include "CoreMinimal.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SPanel.h"
#include "Layout/Children.h"

DECLARE_DELEGATE_RetVal(TSharedRef<SWidget>, FOnGetContent);
DECLARE_DELEGATE_OneParam(FOnIsOpenChanged, bool);

class SLATE_API SMenuAnchor : public SPanel
{
public:
	SLATE_BEGIN_ARGS(SMenuAnchor)
		: _MenuContent(SNullWidget::NullWidget)
		, _Placement(MenuPlacement_BelowAnchor)
		, _FitInWindow(true)
		, _ShouldDeferPaintingAfterWindowContent(true)
		, _IsCollapsedByParent(false)
	{
	}
		SLATE_DEFAULT_SLOT(FArguments, Content)
		SLATE_ARGUMENT(TSharedRef<SWidget>, MenuContent)
		SLATE_EVENT(FOnGetContent, OnGetMenuContent)
		SLATE_EVENT(FOnIsOpenChanged, OnMenuOpenChanged)
		SLATE_ATTRIBUTE(EMenuPlacement, Placement)
		SLATE_ARGUMENT(bool, FitInWindow)
		SLATE_ARGUMENT(bool, ShouldDeferPaintingAfterWindowContent)
		SLATE_ARGUMENT(bool, IsCollapsedByParent)
	SLATE_END_ARGS()

	SMenuAnchor();
	~SMenuAnchor() override;
	void Construct(const FArguments& InArgs);
	FChildren* GetChildren() override { return &Children; }

	void SetContent(TSharedRef<SWidget> InContent);
	void SetMenuContent(TSharedRef<SWidget> InMenuContent);
	void SetOnGetMenuContent(FOnGetContent InDelegate) { OnGetMenuContent = InDelegate; }
	void SetOnMenuOpenChanged(FOnIsOpenChanged InDelegate) { OnMenuOpenChanged = InDelegate; }
	void SetPlacement(TAttribute<EMenuPlacement> InPlacement) { Placement = InPlacement; }
	void SetFitInWindow(bool bFit) { bFitInWindow = bFit; }
	// Opens (asking the content delegate for the menu) or closes the menu.
	void SetIsOpen(bool InIsOpen, bool bFocusMenu = true, int32 FocusUserIndex = 0);
	bool IsOpen() const { return bIsOpen; }
	bool ShouldOpenDueToClick() const { return !bIsOpen; }
	TSharedPtr<SWidget> GetMenuContent() const { return bIsOpen ? MenuWidget : TSharedPtr<SWidget>(); }
	// Where the menu goes for the anchor's geometry (absolute, in the window).
	FGeometry ComputeMenuGeometry(const FGeometry& AnchorGeometry) const;
	// Every anchor whose menu is open (the application draws and hit-tests them last).
	static const TArray<TWeakPtr<SMenuAnchor>>& GetOpenMenus();
	// Closes every open menu whose anchor or menu is not on the path (a press elsewhere).
	static void DismissMenusNotInPath(const class FWidgetPath& PressedPath);

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
		int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

	TPanelChildren<FSimpleSlot> Children;
	TSharedRef<SWidget> MenuContent;
	TSharedPtr<SWidget> MenuWidget;
	FOnGetContent OnGetMenuContent;
	FOnIsOpenChanged OnMenuOpenChanged;
	TAttribute<EMenuPlacement> Placement;
	bool bFitInWindow = true;
	bool bIsOpen = false;
};
