/*
 * Resolves feedback card names to cards: the built-in General Notes, the authored cards, or a card
 * made on the spot for any other name. SetAuthored replaces the authored set, and Find and
 * GetAuthored read from it.
 */
#include "Tools/VornicFeedbackCards.h"

FString UVornicFeedbackCards::GeneralNotesName()
{
	return TEXT("General Notes");
}

FVornicFeedbackCard UVornicFeedbackCards::MakeGeneralNotes()
{
	FVornicFeedbackCard Card;
	Card.Cid = TEXT("card:general-notes");
	Card.Name = GeneralNotesName();
	Card.bBuiltin = true;
	return Card;
}

// Each run of other characters becomes one dash, with none at either end: " Left Wing (2)" gives
// "card:left-wing-2". A name without a plain letter or digit gives just "card:".
FString UVornicFeedbackCards::CidFromName(const FString& Name)
{
	FString Slug;
	for (const TCHAR Char : Name.ToLower())
	{
		if ((Char >= TEXT('a') && Char <= TEXT('z')) || (Char >= TEXT('0') && Char <= TEXT('9')))
		{
			Slug.AppendChar(Char);
		}
		else if (!Slug.IsEmpty() && !Slug.EndsWith(TEXT("-")))
		{
			Slug.AppendChar(TEXT('-'));
		}
	}
	while (Slug.EndsWith(TEXT("-")))
	{
		Slug.LeftChopInline(1);
	}
	return TEXT("card:") + Slug;
}

FVornicFeedbackCard UVornicFeedbackCards::Find(const FString& Name) const
{
	if (Name.IsEmpty() || Name.Equals(GeneralNotes.Name, ESearchCase::IgnoreCase))
	{
		return GeneralNotes;
	}
	if (const FVornicFeedbackCard* Found = AuthoredByName.Find(Key(Name)))
	{
		return *Found;
	}
	// This card is not stored, but its Cid follows from the name, so asking again gives the same
	// Cid.
	FVornicFeedbackCard Card;
	Card.Cid = CidFromName(Name);
	Card.Name = Name;
	return Card;
}

void UVornicFeedbackCards::SetAuthored(const TArray<FVornicFeedbackCard>& Cards)
{
	AuthoredByName.Reset();
	AuthoredOrder.Reset();
	for (const FVornicFeedbackCard& Card : Cards)
	{
		// The built-in name is reserved, so an authored card cannot take its place.
		if (Card.Name.IsEmpty() || Card.Name.Equals(GeneralNotesName(), ESearchCase::IgnoreCase))
		{
			continue;
		}
		const FString CardKey = Key(Card.Name);
		// A repeated name keeps its first position but takes the last card: A, B, A lists A then
		// B, with the second A's content.
		if (!AuthoredByName.Contains(CardKey))
		{
			AuthoredOrder.Add(CardKey);
		}
		AuthoredByName.Add(CardKey, Card);
	}
}

void UVornicFeedbackCards::GetAuthored(TArray<FVornicFeedbackCard>& Out) const
{
	Out.Reset();
	for (const FString& CardKey : AuthoredOrder)
	{
		if (const FVornicFeedbackCard* Found = AuthoredByName.Find(CardKey))
		{
			Out.Add(*Found);
		}
	}
}

bool UVornicFeedbackCards::IsPublished(const FString& Name) const
{
	return !Name.IsEmpty() && AuthoredByName.Contains(Key(Name));
}
