// UWidgetComponent: a UI page hung in the world. It keeps the Slate widget it shows inside its own
// window, the root through which focus inside the page is found.
#pragma once

#include "CoreMinimal.h"
#include "Components/MeshComponent.h"
#include "Templates/SharedPointer.h"
#include "WidgetComponent.generated.h"

class SWidget;
class SWindow;

UCLASS()
class ENGINE_API UWidgetComponent : public UMeshComponent
{
	GENERATED_BODY()
public:
	UWidgetComponent();

	// Shows InSlateWidget in this component's window (made on first use).
	void SetSlateWidget(const TSharedPtr<SWidget>& InSlateWidget);
	TSharedPtr<SWidget> GetSlateWidget() const { return SlateWidget; }
	// The component's window; empty until a widget is shown.
	TSharedPtr<SWindow> GetSlateWindow() const { return SlateWindow; }

	// The size in pixels the page is laid out and drawn at.
	void SetDrawSize(FVector2D Size) { DrawSize = FIntPoint(int32(Size.X), int32(Size.Y)); }
	FVector2D GetDrawSize() const { return FVector2D(DrawSize.X, DrawSize.Y); }
	FVector2D GetCurrentDrawSize() const { return GetDrawSize(); }

	UPROPERTY(EditAnywhere)
	FIntPoint DrawSize = FIntPoint(500, 500);

private:
	TSharedPtr<SWindow> SlateWindow;
	TSharedPtr<SWidget> SlateWidget;
};
