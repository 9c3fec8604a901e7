#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalFieldSubmit.h"

#include "Components/EditableText.h"
#include "Components/EditableTextBox.h"
#include "Components/MultiLineEditableTextBox.h"
#include "Templates/Casts.h"

bool FVornicFieldSubmit::Submit(UWidget* Field)
{
	if (!IsValid(Field) || Field->IsBeingDestroyed())
	{
		return false;
	}
	if (UEditableTextBox* Box = Cast<UEditableTextBox>(Field))
	{
		Box->OnTextCommitted.Broadcast(Box->GetText(), ETextCommit::OnEnter);
		return true;
	}
	if (UEditableText* Text = Cast<UEditableText>(Field))
	{
		Text->OnTextCommitted.Broadcast(Text->GetText(), ETextCommit::OnEnter);
		return true;
	}
	// The engine layer has no multi-line editable text without its box, so no screen can make one.
	if (UMultiLineEditableTextBox* MultiLine = Cast<UMultiLineEditableTextBox>(Field))
	{
		MultiLine->OnTextCommitted.Broadcast(MultiLine->GetText(), ETextCommit::OnEnter);
		return true;
	}
	return false;
}
