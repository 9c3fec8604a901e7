// The base of the in-scene shell's roots (desktop, touch screen, headset, AR): the shell's events,
// the five tool panels, slide-and-fade tweens run by the root's tick, the toast stack and the
// persistent connection notice, popups anchored to a menu anchor and the guided tour's overlay. The
// roots build their own trees; the base builds none.
#pragma once

#include "CoreMinimal.h"
#include "Components/SlateWrapperTypes.h"
#include "GUI/SceneUI/VornicSceneUIEnums.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "Input/Reply.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicSceneUIRootBase.generated.h"

class UBorder;
class UCanvasPanel;
class UUserWidget;
class UVerticalBox;
class UVornicNewPortalMenuAnchor;
class UVornicSceneUIEnvironmentPanel;
class UVornicSceneUINotesPanel;
class UVornicSceneUIPanelBase;
class UVornicSceneUIActionStack;
class UVornicSceneUICollabBar;
class UVornicSceneUIModeDock;
class UVornicSceneUIModeIndicator;
class UVornicSceneUIToolRail;
class UWidget;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSceneUIToolEvent, EVornicSceneUITool);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSceneUIInteractionModeEvent, EVornicSceneUIInteractionMode);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSceneUIVisibilityChanged, bool);

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIRootBase : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// A panel was opened, or closed (None).
	FVornicSceneUIToolEvent OnToolSelected;
	// A panel's help button was pressed.
	FVornicSceneUIToolEvent OnPanelHelpRequested;
	FVornicSceneUIInteractionModeEvent OnInteractionModeSelected;
	// The shell opened (true) or closed.
	FVornicSceneUIVisibilityChanged OnUIVisibilityChanged;

	virtual void SetUIVisible(bool bVisible, bool bAnimate) { (void)bVisible; (void)bAnimate; }
	virtual void SetChromeOnly(bool bInChromeOnly) { (void)bInChromeOnly; }
	// Only the shell's frame while the document disables the hub menu, where the root supports it.
	virtual bool SupportsChromeOnly() const { return false; }
	virtual bool IsChromeOnly() const { return false; }
	virtual void ShowPanel(EVornicSceneUITool Tool, bool bAnimate) { (void)Tool; (void)bAnimate; }
	virtual UWidget* GetTopBar() const { return nullptr; }
	// The action stack's collaboration bar; null without a stack.
	virtual UVornicSceneUICollabBar* GetCollabBar() const;
	// Appends the top bar, rail, action stack, dock and indicator that exist (Out is not emptied).
	virtual void GetHudChrome(TArray<UWidget*>& Out) const;
	// The room connection's notice card above the toasts: the same text (any case) keeps the card,
	// an empty one removes it.
	virtual void SetConnectionNotice(const FString& Text);

	bool IsUIVisible() const { return bUIVisible; }
	EVornicSceneUITool GetCurrentTool() const { return CurrentTool; }
	bool IsPanelShown(EVornicSceneUITool Tool) const { return Tool != EVornicSceneUITool::None && CurrentTool == Tool; }
	const FString& GetConnectionNotice() const { return NoticeText; }
	UBorder* GetNoticeCard() const { return NoticeCard; }

	// Creates the five tool panels from the tools' registered classes and wires their close and help.
	void CreateToolPanels(bool bVRLayout);
	// The panels built on the shared panel frame, Catalog to Search.
	void GetToolPanels(TArray<UVornicSceneUIPanelBase*>& Out) const;
	// Every panel widget that exists, Catalog to Search, and the one of a tool.
	void GetToolPanelWidgets(TArray<UVornicNewPortalWidget*>& Out) const;
	UVornicNewPortalWidget* GetToolPanel(EVornicSceneUITool Tool) const;
	// The page of a tool in a panel switcher (Catalog and None are page 0).
	static int32 ToolPageIndex(EVornicSceneUITool Tool);

	void StartTween(UWidget* Widget, const FVector2D& FromTranslation, const FVector2D& ToTranslation, float FromOpacity, float ToOpacity,
		float Duration, bool bCollapseAtEnd, bool bAnimate);
	void StartTransformTween(UWidget* Widget, const FVector2D& FromTranslation, const FVector2D& ToTranslation, const FVector2D& FromScale,
		const FVector2D& ToScale, const FVector2D& Pivot, float FromOpacity, float ToOpacity, float Duration, bool bCollapseAtEnd, bool bAnimate);
	bool IsTweening(const UWidget* Widget) const;
	int32 NumTweens() const { return Tweens.Num(); }

	// Short notices at the top right that fade away; at most four at a time.
	void ShowToast(const FString& Text);
	UVerticalBox* GetToastBox();
	UBorder* NewToastCard(const FString& Text);
	void PlaceToasts();
	// The live toast cards, oldest first.
	TArray<UWidget*> GetToastCards() const;
	static constexpr int32 MaxToasts = 4;
	static constexpr float ToastLifetime = 3.2f;

	// Puts the guided tour's overlay over the shell.
	bool HostTourOverlay(UUserWidget* Overlay);

	// A popup under (or above) its anchor in the root's popup layer, closed by a press outside it.
	bool ShowAnchoredPopup(UVornicNewPortalMenuAnchor* Anchor, UUserWidget* Popup);
	void CloseAnchoredPopup();
	// The scrim under the popup was pressed: closes the popup; the press is taken.
	UFUNCTION()
	FEventReply HandleAnchoredPopupScrimPressed(FGeometry Geometry, const FPointerEvent& MouseEvent);
	UUserWidget* GetActiveAnchoredPopup() const { return ActiveAnchoredPopup; }
	UCanvasPanel* GetAnchoredPopupCanvas() const { return AnchoredPopupCanvas; }

	// Sets the bodies of the tool panels built for the screen to MaxFor(height): the laid-out height
	// when it is positive, else the viewport's height in the portal's layout units; nothing without
	// either.
	void ClampToolPanelBodies(float LaidOutHeight, float (*MaxFor)(float));

	// Sample content for the preview commands, in whichever tool panels the root has.
	virtual void FillDemoData();

	// The toast ageing and the tweens of one frame (run by the tick after the portal's own).
	void AdvanceShell(float DeltaTime);

	float DeclaredFontScale() const override { return 1.f; }
	bool WrapsOverflowingLabels() const override { return true; }

	UPROPERTY(Transient)
	UCanvasPanel* AnchoredPopupCanvas = nullptr;
	UPROPERTY(Transient)
	UUserWidget* ActiveAnchoredPopup = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* ToastBox = nullptr;
	UPROPERTY(Transient)
	UBorder* NoticeCard = nullptr;

	// Chrome made by the concrete root; any may be null.
	UPROPERTY(Transient)
	UVornicSceneUIToolRail* ToolRail = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUIActionStack* ActionStack = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUIModeDock* ModeDock = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUIModeIndicator* ModeIndicator = nullptr;

	UPROPERTY(Transient)
	UVornicSceneUIPanelBase* CatalogPanel = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUIEnvironmentPanel* EnvironmentPanel = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUIPanelBase* MaterialPanel = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUINotesPanel* NotesPanel = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUIPanelBase* SearchPanel = nullptr;

	// Open, and the tool whose panel is open.
	bool bUIVisible = true;
	EVornicSceneUITool CurrentTool = EVornicSceneUITool::None;

protected:
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
	UCanvasPanel* GetRootCanvas() const;

private:
	struct FTween
	{
		TWeakObjectPtr<UWidget> Widget;
		FVector2D FromTranslation = FVector2D::ZeroVector;
		FVector2D ToTranslation = FVector2D::ZeroVector;
		FVector2D FromScale = FVector2D(1.0, 1.0);
		FVector2D ToScale = FVector2D(1.0, 1.0);
		float FromOpacity = 1.f;
		float ToOpacity = 1.f;
		float Elapsed = 0.f;
		float Duration = 0.01f;
		ESlateVisibility EndVisibility = ESlateVisibility::Visible;
	};
	struct FToast
	{
		TWeakObjectPtr<UWidget> Card;
		float Age = 0.f;
	};
	void TickToasts(float DeltaTime);
	void TickTweens(float DeltaTime);
	void ForgetAnchoredPopup();

	TWeakObjectPtr<UVornicNewPortalMenuAnchor> ActivePopupAnchor;
	TArray<FToast> ToastRecords;
	FString NoticeText;
	TArray<FTween> Tweens;
};
