// Four on/off toggles of a collaboration session: whether the other participants may interact,
// whether their microphones are open, the user's own microphone and the user's hearing. The bar only
// shows state and reports clicks; the actions controller applies them and pushes the real state,
// enable state and visibility back through the setters, which raise nothing.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicSceneUICollabBar.generated.h"

class UBorder;
class UVornicNewPortalTextButton;
class UPanelWidget;
class USizeBox;
class UVornicNewPortalGlyphIcon;
class UWidget;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUICollabBar : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	struct FCollabToggle
	{
		TWeakObjectPtr<UBorder> Background;
		TWeakObjectPtr<UVornicNewPortalGlyphIcon> Icon;
		TWeakObjectPtr<UVornicNewPortalTextButton> Button;
		TWeakObjectPtr<USizeBox> Cell;
		FName IconOn;
		FName IconOff;
		bool bOn = true;
	};

	// Before the layout is built: the cells' edge and whether a row's cells share its width.
	void SetMetrics(float Size, bool bInFill);
	void BuildToggle(UPanelWidget* Panel, const FName& Id, const FName& InIconOn, const FName& InIconOff, const FString& Tooltip, bool bGapAfter);
	void ApplyStyle(const FName& Id);
	// Unknown ids are ignored by the setters.
	void SetState(const FName& Id, bool bOn);
	void SetToggleEnabled(const FName& Id, bool bEnabled);
	// Shows or collapses the enclosing group, or the bar itself without one.
	void SetGroupVisible(bool bVisible);
	// A click on a toggle, as the user's: flips it and reports it (nothing while it is disabled).
	void HandleToggleClicked(const FName& Id);
	const FCollabToggle* FindToggle(const FName& Id) const { return Toggles.Find(Id); }

	TMulticastDelegate<void(const FName&, bool)> OnToggled;

	// Construction options.
	bool bHorizontal = false;
	float ButtonSize = 46.f;
	bool bFill = false;
	FString Title;
	TWeakObjectPtr<UWidget> Group;
	TMap<FName, FCollabToggle> Toggles;

protected:
	void BuildLayout() override;
};
