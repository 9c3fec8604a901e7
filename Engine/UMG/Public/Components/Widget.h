// UWidget: a widget object. It makes its Slate widget on first use (TakeWidget), keeps it while it
// lives and passes its properties (visibility, enabled state, tooltip, opacity, render transform,
// cursor) on to it. A widget sits in one slot of a panel, or is a user widget's root.
#pragma once

#include "CoreMinimal.h"
#include "Components/SlateWrapperTypes.h"
#include "Components/Visual.h"
#include "Input/ICursor.h"
#include "Internationalization/Text.h"
#include "Layout/Geometry.h"
#include "Templates/SharedPointer.h"
#include "Widget.generated.h"

class APlayerController;
class SWidget;
class UGameInstance;
class UPanelSlot;
class UPanelWidget;
class UUserWidget;
class UWidgetTree;

// A widget's render transform: translation, scale, shear and angle (degrees) about its pivot.
USTRUCT(BlueprintType)
struct UMG_API FWidgetTransform
{
	GENERATED_BODY()

	FWidgetTransform() = default;
	FWidgetTransform(const FVector2D& InTranslation, const FVector2D& InScale, const FVector2D& InShear, float InAngle)
		: Translation(InTranslation), Scale(InScale), Shear(InShear), Angle(InAngle)
	{
	}
	bool IsIdentity() const
	{
		return Translation == FVector2D(0.0, 0.0) && Scale == FVector2D(1.0, 1.0) && Shear == FVector2D(0.0, 0.0) && Angle == 0.f;
	}

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FVector2D Translation = FVector2D(0.0, 0.0);
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FVector2D Scale = FVector2D(1.0, 1.0);
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FVector2D Shear = FVector2D(0.0, 0.0);
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Angle = 0.f;
};

UCLASS(Abstract, BlueprintType)
class UMG_API UWidget : public UVisual
{
	GENERATED_BODY()
public:
	UWidget();

	// The Slate widget, made on first use.
	TSharedRef<SWidget> TakeWidget();
	// The Slate widget when it has been made.
	TSharedPtr<SWidget> GetCachedWidget() const { return MyWidget; }
	// Passes every property on to the Slate widget (no-op before it is made).
	virtual void SynchronizeProperties();
	void ReleaseSlateResources(bool bReleaseChildren) override;

	// Tree ----------------------------------------------------------------------------------------
	UPROPERTY()
	UPanelSlot* Slot = nullptr;
	UPanelWidget* GetParent() const;
	// Takes the widget out of its panel (a user widget in the viewport also leaves the viewport).
	virtual void RemoveFromParent();
	// The user widget whose tree holds this widget (null for a widget outside any tree).
	UUserWidget* GetTypedOuterUserWidget() const;
	UWorld* GetWorld() const override;
	UGameInstance* GetGameInstance() const;
	// The player that owns the user widget this widget is in.
	APlayerController* GetOwningPlayer() const;

	// Properties ----------------------------------------------------------------------------------
	UFUNCTION(BlueprintCallable)
	virtual void SetVisibility(ESlateVisibility InVisibility);
	UFUNCTION(BlueprintCallable)
	ESlateVisibility GetVisibility() const;
	// Visible, HitTestInvisible or SelfHitTestInvisible.
	bool IsVisible() const;
	UFUNCTION(BlueprintCallable)
	void SetIsEnabled(bool bInIsEnabled);
	bool GetIsEnabled() const;
	void SetToolTipText(const FText& InToolTipText);
	// A widget shown as the tooltip (over the text); null: the text again.
	void SetToolTip(UWidget* InToolTip);
	UWidget* GetToolTip() const { return ToolTipWidget; }
	void SetRenderOpacity(float InOpacity);
	float GetRenderOpacity() const { return RenderOpacity; }
	void SetRenderTransform(FWidgetTransform InTransform);
	void SetRenderScale(FVector2D Scale);
	void SetRenderTranslation(FVector2D Translation);
	void SetRenderTransformAngle(float Angle);
	void SetRenderTransformPivot(FVector2D Pivot);
	void SetCursor(EMouseCursor::Type InCursor);
	void ResetCursor();
	// Which way the widget's horizontal layouts run: inherited from the parent, the culture's, or fixed.
	void SetFlowDirectionPreference(EFlowDirectionPreference InPreference);
	EFlowDirectionPreference GetFlowDirectionPreference() const { return FlowDirectionPreference; }
	// Whether what the widget and its children draw is cut at its bounds.
	void SetClipping(EWidgetClipping InClipping);
	EWidgetClipping GetClipping() const { return Clipping; }

	// Layout and input ------------------------------------------------------------------------------
	// Where the Slate widget was last painted (an empty geometry before).
	const FGeometry& GetCachedGeometry() const;
	const FGeometry& GetTickSpaceGeometry() const { return GetCachedGeometry(); }
	const FGeometry& GetPaintSpaceGeometry() const { return GetCachedGeometry(); }
	FVector2D GetDesiredSize() const;
	void ForceLayoutPrepass();
	bool IsHovered() const;
	bool HasKeyboardFocus() const;
	bool HasUserFocus(APlayerController* PlayerController) const;
	bool HasAnyUserFocus() const;
	bool HasFocusedDescendants() const;
	void SetKeyboardFocus();
	void SetUserFocus(APlayerController* PlayerController);
	// The user index of a player controller's local player (0 without one).
	static int32 GetUserIndexOf(const APlayerController* PlayerController);

	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	ESlateVisibility Visibility = ESlateVisibility::Visible;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	bool bIsEnabled = true;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	FText ToolTipText;
	UPROPERTY()
	UWidget* ToolTipWidget = nullptr;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float RenderOpacity = 1.f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	FWidgetTransform RenderTransform;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	FVector2D RenderTransformPivot = FVector2D(0.5, 0.5);
	UPROPERTY(EditAnywhere)
	bool bOverride_Cursor = false;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EMouseCursor::Type> Cursor = EMouseCursor::Default;
	// Whether the widget may be looked up by name in its tree.
	UPROPERTY()
	bool bIsVariable = true;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	EFlowDirectionPreference FlowDirectionPreference = EFlowDirectionPreference::Inherit;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	EWidgetClipping Clipping = EWidgetClipping::Inherit;

protected:
	// Makes the Slate widget (every concrete widget overrides it).
	virtual TSharedRef<SWidget> RebuildWidget();
	// Passes the common properties on to the Slate widget.
	void SynchronizeCommonProperties(SWidget& Widget) const;

	TSharedPtr<SWidget> MyWidget;
};
