// The shell over the AR camera image (and its plain 3D view): a top bar with a hide button, the
// branded logo and the model's dimensions; a rail of four transform tools and a reset; a stack of
// placement reset, real scale, AR/3D switch, capture and home; a scanning banner and a placement
// reticle in the middle; a pill that brings hidden controls back; and a white capture flash. The
// root only builds, shows and animates; its binder drives the AR pawn and pushes state back.
#pragma once

#include "CoreMinimal.h"
// The reflected arrays of plates and glyphs need their element types complete.
#include "Components/Border.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "VornicSceneUIARRoot.generated.h"

class UImage;
class UTextBlock;
class UTexture2D;
class UVornicNewPortalIconButton;
class UWidget;

// What the middle of the AR screen guides the user to do.
UENUM()
enum class EVornicARScanPhase : uint8
{
	None = 0,
	Scanning = 1,
	ReadyToPlace = 2,
};

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicARToolEvent, int32);

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIARRoot : public UVornicSceneUIRootBase
{
	GENERATED_BODY()

public:
	// Render translations of the controls while hidden.
	static const FVector2D VornicARTopBarHidden;
	static const FVector2D VornicARRailHidden;
	static const FVector2D VornicARStackHidden;
	static const FVector2D VornicARPillHidden;
	// Seconds of the capture flash's fade.
	static constexpr float FlashDuration = 0.32f;

	// Tool index: 0 Move, 1 Rotate, 2 Scale, 3 Flip.
	FVornicARToolEvent OnARTool;
	FSimpleMulticastDelegate OnResetTransform;
	FSimpleMulticastDelegate OnResetPlacement;
	FSimpleMulticastDelegate OnRealScale;
	FSimpleMulticastDelegate OnSwitchView;
	FSimpleMulticastDelegate OnCapture;
	FSimpleMulticastDelegate OnHome;

	void SetUIVisible(bool bVisible, bool bAnimate) override;
	void GetHudChrome(TArray<UWidget*>& Out) const override;

	// AR-only controls (real scale, capture) shown or collapsed; the switch offers 3D or AR.
	void SetARFeaturesEnabled(bool bEnabled);
	// The dimension readouts; an empty string shows "-".
	void SetDimensions(const FString& Scale, const FString& Width, const FString& Height, const FString& Depth);
	void ApplyARToolStyles();
	void ApplyScanPhase();
	void UpdateSafeInsets();
	// Moves rail, pill and stack clear of horizontal safe-area insets (layout units); only a change
	// re-pads them.
	void ApplyInsets(float Left, float Right);
	// Starts the white capture flash at full opacity; the tick fades it out.
	void StartFlash();

	UPROPERTY(Transient)
	UWidget* TopBar = nullptr;
	UPROPERTY(Transient)
	UWidget* LeftRail = nullptr;
	UPROPERTY(Transient)
	UWidget* RightStack = nullptr;
	UPROPERTY(Transient)
	UWidget* Banner = nullptr;
	UPROPERTY(Transient)
	UTextBlock* BannerTitle = nullptr;
	UPROPERTY(Transient)
	UTextBlock* BannerSub = nullptr;
	UPROPERTY(Transient)
	UWidget* Reticle = nullptr;
	UPROPERTY(Transient)
	UImage* ReticleRing = nullptr;
	UPROPERTY(Transient)
	UTexture2D* ReticleRingTexture = nullptr;
	UPROPERTY(Transient)
	UBorder* ReticleCore = nullptr;
	UPROPERTY(Transient)
	UWidget* ShowPill = nullptr;
	UPROPERTY(Transient)
	UBorder* Flash = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ScaleValueText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* WidthValueText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* HeightValueText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* DepthValueText = nullptr;
	UPROPERTY(Transient)
	TArray<UBorder*> ToolPlates;
	UPROPERTY(Transient)
	TArray<UVornicNewPortalGlyphIcon*> ToolIcons;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* CaptureButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* SwitchViewButton = nullptr;
	UPROPERTY(Transient)
	UWidget* RealScaleWidget = nullptr;

	int32 ActiveTool = 0;
	bool bARFeaturesEnabled = true;
	EVornicARScanPhase ScanPhase = EVornicARScanPhase::Scanning;
	float AnimTime = 0.f;
	float FlashRemaining = 0.f;
	float SafeInsetTimer = 0.f;
	float SafeInsetLeft = -1.f;
	float SafeInsetRight = -1.f;

protected:
	void BuildLayout() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

private:
	UWidget* BuildTopBar();
	UWidget* BuildLeftRail();
	UWidget* BuildRightStack();
	UWidget* BuildReticle();
	UWidget* BuildBanner();
	UBorder* NewARCard();
	UWidget* NewARDivider();
	// A ghost icon button raising Event, registered under the tour anchor.
	UVornicNewPortalIconButton* NewARButton(const TCHAR* Name, const TCHAR* Glyph, float GlyphSize, const FString& Tooltip,
		FSimpleMulticastDelegate* Event, const FName& Anchor);
};
