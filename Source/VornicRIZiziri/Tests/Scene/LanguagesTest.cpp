// Scene languages and voice commands: offered and chosen languages, the speech locale, and the
// active phrases of voice commands.
#include "SceneTestSupport.h"

#include "Data/VornicData.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicLanguageManager.h"

using namespace VornicPlayTests;
using namespace VornicSceneTests;

namespace
{
	// The seed fills the first part of the GUID, so different seeds give different commands. The
	// phrases are chosen for the lookup tests: "en-US" occurs twice with "de-DE" between, which
	// shows the order of equal tags, and "en" is a prefix of "en-US", which shows whether whole
	// tags are compared.
	FVornicVoiceCommand MakeCommand(int32 Seed)
	{
		FVornicVoiceCommand Command;
		Command.CommandGUID = FVornicGUID(0, FGuid(Seed, 2, 3, 4));
		Command.CommandName = TEXT("open");
		Command.LocalizedCommands.Add(TEXT("en-US"), TEXT("open door"));
		Command.LocalizedCommands.Add(TEXT("de-DE"), TEXT("tuer auf"));
		Command.LocalizedCommands.Add(TEXT("en-US"), TEXT("open the door"));
		Command.LocalizedCommands.Add(TEXT("en"), TEXT("open"));
		return Command;
	}

	class Languages : public ::testing::Test
	{
	protected:
		// The order of these members matters: State and Speech are initialised from World, so
		// World has to be declared first. On destruction Speech goes before the world it was
		// attached to.
		FPlayWorld World;
		AVornicViewerGameState* State = World.GameState;
		FRecordingSpeech Speech{World.GetGameInstance()};
	};
}

TEST(VoiceCommand, LocalizedPhrasesMatchTheWholeTagIgnoringCase)
{
	const FVornicVoiceCommand Command = MakeCommand(1);
	struct FCase
	{
		const TCHAR* Tag;
		TArray<FString> Expected;
	};
	// "en" must not bring in the phrases of "en-US", and "en-U", a mere beginning of that tag,
	// finds nothing. Phrases of one tag come back in the order in which they were added.
	const FCase Cases[] = {
		{TEXT("en-US"), {TEXT("open door"), TEXT("open the door")}},
		{TEXT("EN-us"), {TEXT("open door"), TEXT("open the door")}},
		{TEXT("en"), {TEXT("open")}},
		{TEXT("en-U"), {}},
		{TEXT("fr-FR"), {}},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Command.GetLocalizedCommand(Case.Tag), Case.Expected) << TCHAR_TO_UTF8(Case.Tag);
	}
	// The hash is that of the GUID, so the name and the phrases have no part in it.
	EXPECT_EQ(GetTypeHash(Command), GetTypeHash(Command.CommandGUID));
}

TEST_F(Languages, SupportedLanguagesMergeTagsIgnoringCaseAndAppend)
{
	// The list on the game state grows by appending: one entry, then two more, gives three, with
	// "en-US" and "EN-us" side by side. The tags are merged only when the getter fills a map.
	State->SetSupportedVoiceCommandsLanguages({{TEXT("en-US"), TEXT("English")}});
	State->SetSupportedVoiceCommandsLanguages({{TEXT("EN-us"), TEXT("American")}, {TEXT("de-DE"), TEXT("Deutsch")}});
	EXPECT_EQ(State->Languages.Num(), 3);

	TMap<FString, FString> Out;
	// An entry put in beforehand shows that the getter adds to the caller's map without emptying
	// it. The three results are "fr", one merged English entry and "de-DE"; the later name
	// "American" replaces "English".
	Out.Add(TEXT("fr"), TEXT("kept"));
	State->GetSupportedVoiceCommandsLanguages(Out);
	EXPECT_EQ(Out.Num(), 3);
	EXPECT_EQ(Out.FindRef(TEXT("en-us")), TEXT("American"));
	EXPECT_EQ(Out.FindRef(TEXT("fr")), TEXT("kept"));
}

TEST_F(Languages, LanguagesGivenAtLaunchAreNotAsked)
{
	State->SetSupportedVoiceCommandsLanguages({{TEXT("en-US"), TEXT("English")}});
	State->SetSupportedWrittenLanguages({{TEXT("en"), TEXT("English")}});
	// Only the written language is given at launch, so the voice languages are still offered while
	// the written ones are not.
	State->StartData.WrittenLanguageTag = TEXT("en");
	TMap<FString, FString> Voice, Written;
	// Unlike the getter for the voice languages, this call clears what the caller's maps held: the
	// stale entry has to be gone although there is nothing to ask.
	Written.Add(TEXT("stale"), TEXT("x"));
	State->GetLanguagesToAsk(Voice, Written);
	EXPECT_EQ(Voice.Num(), 1);
	EXPECT_TRUE(Written.IsEmpty());

	// A joined client never chooses.
	World.GetWorld()->SetNetMode(NM_Client);
	// Voice still holds its entry from the call before, so an empty map here also proves that the
	// client path clears it.
	State->GetLanguagesToAsk(Voice, Written);
	EXPECT_TRUE(Voice.IsEmpty());
	EXPECT_TRUE(Written.IsEmpty());
	// The fixture tears the world down after the body, so the net mode is put back first.
	World.GetWorld()->SetNetMode(NM_Standalone);
}

TEST_F(Languages, ChosenTagsReachSpeechAndTranslator)
{
	ASSERT_NE(Speech.Subsystem, nullptr);
	EXPECT_EQ(World.GetGameInstance()->GetSpeechSubsystem(), Speech.Subsystem);
	State->SetSelectedVoiceCommandsLanguageTag(TEXT("de-DE"));
	EXPECT_TRUE(Speech.IsCurrent(TEXT("de-DE"))) << TCHAR_TO_UTF8(*Speech.Current());
	// An empty tag is stored as the choice but is not passed on as a locale: speech stays on
	// "de-DE" and the number of switches stays at one.
	State->SetSelectedVoiceCommandsLanguageTag(TEXT(""));
	EXPECT_TRUE(State->GetSelectedVoiceCommandsLanguageTag().IsEmpty());
	EXPECT_TRUE(Speech.IsCurrent(TEXT("de-DE")));
	EXPECT_EQ(Speech.NumSwitches(), 1);

	// A locale without a model on this device is refused by the subsystem; the locale stays.
	State->SetSelectedVoiceCommandsLanguageTag(TEXT("xx-XX"));
	// The chosen tag and the current locale can therefore differ; code that needs the language in
	// use has to ask the speech subsystem, not the selected tag.
	EXPECT_EQ(State->GetSelectedVoiceCommandsLanguageTag(), TEXT("xx-XX"));
	EXPECT_TRUE(Speech.IsCurrent(TEXT("de-DE")));

	State->SetSelectedWrittenLanguageTag(TEXT("fr"));
	EXPECT_EQ(State->GetSelectedWrittenLanguageTag(), TEXT("fr"));
	ASSERT_NE(State->LanguageManagerInstance, nullptr);
	// The written choice is kept in two places, on the game state and in its language manager, and
	// both have to agree for translations to follow it.
	EXPECT_EQ(State->LanguageManagerInstance->GetSelectedLanguageTag(), TEXT("fr"));

	// On the authority the voice locale is set through its own multicast and then directly; the
	// second setting finds it current already.
	State->SetVoiceLocale(TEXT("en-US"));
	EXPECT_TRUE(Speech.IsCurrent(TEXT("en-US")));
	// The count is one for "de-DE" and one for "en-US"; the refused "xx-XX" and the repeated
	// setting of "en-US" add nothing.
	EXPECT_EQ(Speech.NumSwitches(), 2);
}

TEST_F(Languages, ActivePhrasesFollowTheCurrentSpeechLocale)
{
	const FVornicVoiceCommand Command = MakeCommand(7);
	// Activation is given only a GUID and finds the phrases through this store, so the command has
	// to be added first.
	State->GetVornicData()->AddVoiceCommand(Command);

	// Without a locale nothing is activated.
	const int32 Early = State->AddActiveVoiceCommand(Command.CommandGUID);
	// The call still returned a number, kept in Early, which can be handed to the removal later
	// like the others.
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 0);

	// The locale is written in other letter case than the tag "en-US" of the phrases and still has
	// to select them.
	Speech.Use(TEXT("EN-US"));
	const int32 First = State->AddActiveVoiceCommand(Command.CommandGUID);
	// Activating the same command again is not merged with the first time: two activations of two
	// phrases leave four entries under one GUID.
	const int32 Second = State->AddActiveVoiceCommand(Command.CommandGUID);
	EXPECT_TRUE(Early != First && First != Second && Early != Second);
	TArray<FString> Phrases;
	// The last argument asks for the order of insertion, which the comparison below relies on.
	State->GetActiveVoiceCommands().MultiFind(Command.CommandGUID, Phrases, true);
	EXPECT_EQ(Phrases, (TArray<FString>{TEXT("open door"), TEXT("open the door"), TEXT("open door"), TEXT("open the door")}));

	// A command the store does not know has no phrases.
	State->AddActiveVoiceCommand(FVornicGUID(0, FGuid(99, 0, 0, 1)));
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 4);

	// Each removal takes back what its activation added: the one made without a locale nothing, so
	// the others keep their phrases; a removal named with another command, or made twice, nothing.
	State->RemoveActiveVoiceCommand(Command.CommandGUID, Early);
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 4);
	State->RemoveActiveVoiceCommand(Command.CommandGUID, First);
	Phrases.Reset();
	State->GetActiveVoiceCommands().MultiFind(Command.CommandGUID, Phrases, true);
	// First took away one pair out of four entries; the pair that is left belongs to Second.
	EXPECT_EQ(Phrases, (TArray<FString>{TEXT("open door"), TEXT("open the door")}));
	State->RemoveActiveVoiceCommand(Command.CommandGUID, First);
	State->RemoveActiveVoiceCommand(FVornicGUID(0, FGuid(99, 0, 0, 1)), Second);
	// Both calls above had one half wrong: First was already used up, and Second was named with a
	// foreign GUID. The pair of Second must survive until it is removed under its own command.
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 2);
	State->RemoveActiveVoiceCommand(Command.CommandGUID, Second);
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 0);
}

TEST_F(Languages, RoomHostOrSoloFollowsTheCollaborationSession)
{
	// With no session in the world the user counts as solo.
	EXPECT_TRUE(UVornicCollabSceneSession::IsRoomHostOrSolo(State));
	// The session is not handed to the query; being created in the same world and marked active is
	// enough to change the answer. An active session without the host flag gives false, with it
	// true.
	UVornicCollabSceneSession* Session = NewObject<UVornicCollabSceneSession>(World.GetWorld());
	Session->bActive = true;
	EXPECT_FALSE(UVornicCollabSceneSession::IsRoomHostOrSolo(State));
	Session->bIsRoomHost = true;
	EXPECT_TRUE(UVornicCollabSceneSession::IsRoomHostOrSolo(State));
	// The object can outlive this pointer until garbage collection, so it is not left behind as an
	// active session.
	Session->bActive = false;
}

TEST(SceneTranslations, KnownPhrasesAreTranslatedWithWhatSurroundsThem)
{
	// Runs of punctuation and spaces shrink to one space and the ends are trimmed. In the next
	// line the accented letter and the hyphen form such a run, so "bar" follows after a single
	// space; a text made only of such characters becomes empty.
	EXPECT_EQ(UVornicLanguageManager::CleanString(TEXT("  Open, the door!  ")), TEXT("Open the door"));
	EXPECT_EQ(UVornicLanguageManager::CleanString(TEXT("caf\u00e9-bar")), TEXT("caf bar"));
	EXPECT_EQ(UVornicLanguageManager::CleanString(TEXT("?! \u00e9\u00e8 --")), TEXT(""));

	UVornicLanguageManager* Languages = NewObject<UVornicLanguageManager>();
	Languages->SetLanguageTranslationMap(TEXT("de"), {{TEXT("Old table"), TEXT("Alt")}});
	// A second table for the same tag replaces the first as a whole, which is why "Old table"
	// comes out untranslated below.
	Languages->SetLanguageTranslationMap(TEXT("de"), {{TEXT("Open the door"), TEXT("Tuer oeffnen")}, {TEXT("red"), TEXT("rot")}});
	struct FCase
	{
		const TCHAR* Text;
		const TCHAR* Shown;
	};
	// The text is cleaned, looked up ignoring case, and the cleaned part is then replaced inside
	// the original text. "  Open the door!" is looked up as "Open the door", and the two leading
	// spaces and the exclamation mark stay around "Tuer oeffnen".
	const FCase Cases[] = {
		{TEXT("OPEN THE DOOR"), TEXT("Tuer oeffnen")},
		{TEXT("  Open the door!"), TEXT("  Tuer oeffnen!")},
		// The cleaned form of this text is no part of it: nothing is replaced.
		{TEXT("Open, the door"), TEXT("Open, the door")},
		{TEXT("Old table"), TEXT("Old table")},
		{TEXT("blue"), TEXT("blue")},
	};
	// Without a table for the chosen language nothing changes.
	Languages->SetSelectedLanguageTag(TEXT("fr"));
	EXPECT_EQ(Languages->Translate(TEXT("Open the door")), TEXT("Open the door"));
	// The tag is read when a text is translated, so switching it takes effect on tables that were
	// set earlier.
	Languages->SetSelectedLanguageTag(TEXT("de"));
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Languages->Translate(Case.Text), Case.Shown) << TCHAR_TO_UTF8(Case.Text);
	}
}
