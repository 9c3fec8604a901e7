// The base of the portal's widgets: each builds its tree in code (BuildLayout), once, the first time
// its Slate widget is taken.
#pragma once

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "Blueprint/WidgetTree.h"
#include "VornicNewPortalWidget.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalWidget : public UUserWidget
{
	GENERATED_BODY()

public:
	// Builds the tree now when it was not built yet (taking the Slate widget); false without a tree.
	bool EnsureLayoutBuilt();
	bool IsLayoutBuilt() const { return bLayoutBuilt; }

	// Set before the widget is first built: the widget is shown straight in the viewport and follows
	// the portal's interface scale, or is a popup at the popup scale (the viewport flag wins).
	bool bViewportScaled = false;
	bool bPopupScaled = false;
	uint8 PopupScaleSlot = 0;

protected:
	// Every subclass builds its whole tree here.
	virtual void BuildLayout() {}
	TSharedRef<SWidget> RebuildWidget() override;

	// A new widget of the tree.
	template <typename T>
	T* MakeWidget(const TCHAR* Name)
	{
		return WidgetTree ? WidgetTree->ConstructWidget<T>(T::StaticClass(), FName(Name)) : nullptr;
	}
	// A button holding a text, its label returned through OutLabel.
	class UButton* MakeTextButton(const TCHAR* Name, const FString& Text, class UTextBlock*& OutLabel);

private:
	bool bLayoutBuilt = false;
};
