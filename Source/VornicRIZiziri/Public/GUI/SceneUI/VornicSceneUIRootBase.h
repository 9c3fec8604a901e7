// The scene's user-interface shell: one root widget per surface (the desktop screen, a touch screen,
// the headset's hub menu) that opens and closes the shell, shows one tool panel at a time, keeps a
// few short notices (toasts) and, in the headset, knows while its panel is being dragged.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicSceneUIRootBase.generated.h"

class AVornicHUD;
class UVornicSceneUIColorPickerController;
class UVornicSceneUIEnvironmentController;
class UVornicSceneUIEnvironmentPanel;
class UVornicSceneUINotesController;
class UVornicSceneUINotesPanel;
class UWidget;

UENUM(BlueprintType)
enum class EVornicSceneUITool : uint8
{
	None = 0,
	Catalog = 1,
	Environment = 2,
	Material = 3,
	Notes = 4,
	Search = 5,
};

// The shell opened (true) or closed, and whether the change was animated.
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicSceneUIVisibilityChanged, bool, bool);

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIRootBase : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Shows a tool panel (replacing the one shown) or hides it when it is the one shown; None
	// hides whichever is shown.
	virtual void ShowPanel(EVornicSceneUITool Tool, bool bShow);
	EVornicSceneUITool GetShownPanel() const { return ShownPanel; }
	bool IsPanelShown(EVornicSceneUITool Tool) const { return Tool != EVornicSceneUITool::None && ShownPanel == Tool; }

	// Opens or closes the shell; listeners hear of every change. Closing also closes the panel.
	virtual void SetUIVisible(bool bVisible, bool bAnimate);
	bool IsUIVisible() const { return bUIVisible; }
	FVornicSceneUIVisibilityChanged OnUIVisibilityChanged;
	// Only the shell's frame (no tool bar) while the hub menu is switched off, where supported.
	virtual bool SupportsChromeOnly() const { return false; }
	void SetChromeOnly(bool bInChromeOnly) { bChromeOnly = bInChromeOnly && SupportsChromeOnly(); }
	bool IsChromeOnly() const { return bChromeOnly; }

	// A short notice card for a non-empty text; at most MaxToasts stay, the oldest goes first.
	void ShowToast(const FString& Text);
	const TArray<FString>& GetToasts() const { return Toasts; }
	static constexpr int32 MaxToasts = 4;

	// The room connection's notice: the same text (ignoring case) changes nothing; otherwise the
	// current notice card goes and a non-empty text gets a new one.
	virtual void SetConnectionNotice(const FString& Text);
	const FString& GetConnectionNotice() const { return ConnectionNoticeCard; }
	// Appends the shell's own panels and bars, which overlays such as the frame counter avoid.
	virtual void GetHudChrome(TArray<UWidget*>& OutChrome) const;

	// The shell is scaled for phones and tablets.
	bool bUseMobileUIScale = false;

	// The tool panels (each may be null).
	UPROPERTY()
	UVornicSceneUIEnvironmentPanel* EnvironmentPanel = nullptr;
	UPROPERTY()
	UVornicSceneUINotesPanel* NotesPanel = nullptr;

protected:
	FString ConnectionNoticeCard;
	EVornicSceneUITool ShownPanel = EVornicSceneUITool::None;
	bool bUIVisible = false;
	bool bChromeOnly = false;
	TArray<FString> Toasts;
};

// The desktop shell.
UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIRoot : public UVornicSceneUIRootBase
{
	GENERATED_BODY()
};

// The touch-screen shell; it can show only its frame.
UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIMobileRoot : public UVornicSceneUIRootBase
{
	GENERATED_BODY()

public:
	bool SupportsChromeOnly() const override { return true; }
};

// The headset shell on the hub menu's panel.
UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIVRRoot : public UVornicSceneUIRootBase
{
	GENERATED_BODY()

public:
	// The hub menu's panel is held by a pointer and follows it.
	void SetDragActive(bool bActive) { bDragActive = bActive; }
	bool IsDragActive() const { return bDragActive; }

private:
	bool bDragActive = false;
};

// Drives a HUD's scene-UI root: bound to one root at a time.
UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIController : public UObject
{
	GENERATED_BODY()

public:
	void Init(AVornicHUD* InHud, UVornicSceneUIRootBase* InRoot);
	// Lets go of the root.
	void Shutdown();
	bool IsBoundTo(const UVornicSceneUIRootBase* InRoot) const { return InRoot && Root == InRoot; }

	UPROPERTY()
	UVornicSceneUIRootBase* Root = nullptr;
	TWeakObjectPtr<AVornicHUD> Hud;
	// Tool controllers (each may be null).
	UPROPERTY()
	UVornicSceneUIEnvironmentController* EnvironmentController = nullptr;
	UPROPERTY()
	UVornicSceneUIColorPickerController* ColorPickerController = nullptr;
	UPROPERTY()
	UVornicSceneUINotesController* NotesController = nullptr;
};
