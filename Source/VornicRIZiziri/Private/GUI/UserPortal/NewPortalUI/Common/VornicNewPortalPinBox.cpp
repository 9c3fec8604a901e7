/*
 * A one-line text box that reports a backspace pressed while it is empty. RebuildWidget wraps the
 * normal field in a guard widget, which sends previewed keys to HandleKeyDown and passes focus on
 * to the field.
 */
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalPinBox.h"

#include "Input/Events.h"
#include "Input/Reply.h"
#include "InputCoreTypes.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/Input/SEditableTextBox.h"
#include "Widgets/SCompoundWidget.h"

namespace VornicNewPortalPinBoxKeys
{
	// Sees the keys on their way to the text field before the field does.
	class SVornicPinBoxKeyGuard : public SCompoundWidget
	{
	public:
		SLATE_BEGIN_ARGS(SVornicPinBoxKeyGuard) {}
		SLATE_END_ARGS()

		void Construct(const FArguments&) {}

		// Construct takes nothing, so this has to follow SNew to give the guard its child and
		// owner.
		void Wrap(const TSharedRef<SWidget>& InField, TWeakObjectPtr<UVornicNewPortalPinBox> InOwner)
		{
			Owner = InOwner;
			Field = InField;
			ChildSlot[InField];
		}

		// Focus given to the guard goes on to the text box, which hands it to its field.
		bool SupportsKeyboardFocus() const override { return true; }
		FReply OnFocusReceived(const FGeometry&, const FFocusEvent& FocusEvent) override
		{
			return Field ? FReply::Handled().SetUserFocus(Field.ToSharedRef(), FocusEvent.GetCause()) : FReply::Unhandled();
		}

		FReply OnPreviewKeyDown(const FGeometry& Geometry, const FKeyEvent& KeyEvent) override
		{
			// If the owner is gone, the key goes on to the field unhandled.
			UVornicNewPortalPinBox* Box = Owner.Get();
			return Box ? Box->HandleKeyDown(Geometry, KeyEvent) : FReply::Unhandled();
		}

	private:
		TWeakObjectPtr<UVornicNewPortalPinBox> Owner;
		TSharedPtr<SWidget> Field;
	};
}

UVornicNewPortalPinBox::UVornicNewPortalPinBox()
{
	// The virtual keyboard then also opens when focus is set from code, not just by a tap.
	VirtualKeyboardTrigger = EVirtualKeyboardTrigger::OnAllFocusEvents;
}

TSharedRef<SWidget> UVornicNewPortalPinBox::RebuildWidget()
{
	const TSharedRef<SWidget> Field = Super::RebuildWidget();
	TSharedRef<VornicNewPortalPinBoxKeys::SVornicPinBoxKeyGuard> Guard = SNew(VornicNewPortalPinBoxKeys::SVornicPinBoxKeyGuard);
	Guard->Wrap(Field, TWeakObjectPtr<UVornicNewPortalPinBox>(this));
	return Guard;
}

FReply UVornicNewPortalPinBox::HandleKeyDown(const FGeometry& Geometry, const FKeyEvent& KeyEvent)
{
	(void)Geometry;
	// The field has not handled the key yet, so GetText is the text before deletion. With "7" in
	// the box the first backspace goes to the field and deletes it; the second finds it empty and
	// calls back.
	if (KeyEvent.GetKey() == EKeys::BackSpace && GetText().IsEmpty())
	{
		if (OnBackspaceWhenEmpty)
		{
			OnBackspaceWhenEmpty();
		}
		return FReply::Handled();
	}
	return FReply::Unhandled();
}
