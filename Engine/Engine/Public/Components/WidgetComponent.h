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

private:
	TSharedPtr<SWindow> SlateWindow;
	TSharedPtr<SWidget> SlateWidget;
};
