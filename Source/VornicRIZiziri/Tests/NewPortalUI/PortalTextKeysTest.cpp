// Every text key the viewer's screens name resolves to a text, never to the key itself: the message
// keys handed to the message lookup (message boxes, information modals, loading captions, link
// results, dialog titles) are in the text tables, in English and in German; the keys written with
// their English text at the call site show that text or the table's. The keys are read from the
// viewer's own source, so a key added there is walked too.
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "Internationalization/StringTable.h"
#include "Misc/Paths.h"
#include "System/VornicRIZiziriGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
	namespace fs = std::filesystem;

	// A key and one call site that names it.
	using FKeySites = std::map<std::string, std::string>;

	// Calls whose text arguments are message keys (looked up without an English text beside them).
	const char* const MessageCalls[] = {"LocalizedMessage", "ShowMessage", "FHandleURLResult", "ShowResult", "ShowLoading", "ShowError", "OpenFileDialog",
		"Finish", "Fail", "ShowBox", "AskToConfirm", "ShowCollabMessage", "ShowNotice", "ShowInfoMessage", "ShowPartyMessage", "OnDownloadFailed", "PromptThenApply",
		"ViewerText"};

	bool IsKey(const std::string& Text)
	{
		static const std::regex Key("[A-Z][A-Za-z0-9_]*");
		return std::regex_match(Text, Key);
	}

	// One word ("OK", "Save", "VR") reads the same as its key; a key of several words does not.
	bool ReadsAsItsKey(const std::string& Text)
	{
		static const std::regex Word("[A-Z0-9][a-z0-9]*|[A-Z0-9]+");
		return !std::regex_match(Text, Word);
	}

	bool IsNamePart(char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; }

	// Where each call of Name starts its arguments (the position of its "(").
	std::vector<size_t> CallsOf(const std::string& Source, const std::string& Name)
	{
		std::vector<size_t> Out;
		for (size_t At = Source.find(Name + "("); At != std::string::npos; At = Source.find(Name + "(", At + 1))
		{
			if (At == 0 || !IsNamePart(Source[At - 1]))
			{
				Out.push_back(At + Name.size());
			}
		}
		return Out;
	}

	// The text between the parenthesis at Open and its partner.
	std::string Arguments(const std::string& Source, size_t Open)
	{
		int Depth = 0;
		for (size_t At = Open; At < Source.size(); ++At)
		{
			Depth += Source[At] == '(' ? 1 : Source[At] == ')' ? -1 : 0;
			if (Depth == 0)
			{
				return Source.substr(Open + 1, At - Open - 1);
			}
		}
		return std::string();
	}

	// A code point as UTF-8.
	std::string Utf8(unsigned Code)
	{
		std::string Out;
		if (Code < 0x80)
		{
			Out += static_cast<char>(Code);
		}
		else if (Code < 0x800)
		{
			Out += static_cast<char>(0xC0 | (Code >> 6));
			Out += static_cast<char>(0x80 | (Code & 0x3F));
		}
		else
		{
			Out += static_cast<char>(0xE0 | (Code >> 12));
			Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
			Out += static_cast<char>(0x80 | (Code & 0x3F));
		}
		return Out;
	}

	// The text of the literal that starts after TEXT(" at At, with its escapes decoded and any
	// adjacent literals ("a" "b") joined; End is left on its closing quote.
	std::string Literal(const std::string& Args, size_t At, size_t& End)
	{
		std::string Text;
		for (End = At; End < Args.size(); ++End)
		{
			if (Args[End] == '"')
			{
				size_t Next = End + 1;
				while (Next < Args.size() && std::isspace(static_cast<unsigned char>(Args[Next])))
				{
					++Next;
				}
				if (Next < Args.size() && Args[Next] == '"')
				{
					End = Next;
					continue;
				}
				return Text;
			}
			if (Args[End] != '\\' || End + 1 >= Args.size())
			{
				Text += Args[End];
				continue;
			}
			const char Escaped = Args[++End];
			if (Escaped == 'u' && End + 4 < Args.size())
			{
				Text += Utf8(static_cast<unsigned>(std::stoul(Args.substr(End + 1, 4), nullptr, 16)));
				End += 4;
			}
			else
			{
				Text += Escaped == 'n' ? '\n' : Escaped;
			}
		}
		return Text;
	}

	// The texts written directly as a call's arguments (not inside a nested call, lambda or lookup;
	// both sides of a choice count).
	std::vector<std::string> DirectLiterals(const std::string& Args)
	{
		std::vector<std::string> Out;
		int Depth = 0;
		for (size_t At = 0; At < Args.size(); ++At)
		{
			if (Depth == 0 && Args.compare(At, 6, "TEXT(\"") == 0)
			{
				size_t End = At + 6;
				Out.push_back(Literal(Args, At + 6, End));
				At = End + 1;
				continue;
			}
			Depth += (Args[At] == '(' || Args[At] == '{') ? 1 : (Args[At] == ')' || Args[At] == '}') ? -1 : 0;
		}
		return Out;
	}

	struct FNamedKeys
	{

		FKeySites MessageKeys;
		// Key -> English text written beside it.
		std::map<std::string, std::string> LookupTexts;
		FKeySites LookupSites;
	};

	FNamedKeys ReadNamedKeys()
	{
		FNamedKeys Out;
		for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(fs::path(VORNIC_SOURCE_DIR) / "Source/VornicRIZiziri/Private"))
		{
			if (!Entry.is_regular_file() || Entry.path().extension() != ".cpp")
			{
				continue;
			}
			std::ifstream In(Entry.path());
			std::stringstream Buffer;
			Buffer << In.rdbuf();
			const std::string Source = Buffer.str();
			const std::string Site = Entry.path().filename().string();

			for (const char* Call : MessageCalls)
			{
				for (const size_t Open : CallsOf(Source, Call))
				{
					for (const std::string& Key : DirectLiterals(Arguments(Source, Open)))
					{
						if (IsKey(Key))
						{
							Out.MessageKeys.emplace(Key, Site);
						}
					}
				}
			}
			// A loading overlay's caption key (a call with one literal; the branding writer's calls
			// name an entry and its value).
			for (const size_t Open : CallsOf(Source, "SetText"))
			{
				const std::vector<std::string> Texts = DirectLiterals(Arguments(Source, Open));
				if (Texts.size() == 1 && IsKey(Texts[0]))
				{
					Out.MessageKeys.emplace(Texts[0], Site);
				}
			}
			// The keys a function that chooses a message key returns (for example by failure type).
			static const std::regex Chooser("MessageKey\\([^)]*\\)(\\s*const)?\\s*\\{");
			for (std::sregex_iterator Found(Source.begin(), Source.end(), Chooser), End; Found != End; ++Found)
			{
				const size_t Body = static_cast<size_t>(Found->position() + Found->length() - 1);
				int Depth = 0;
				size_t Close = Body;
				for (; Close < Source.size(); ++Close)
				{
					Depth += Source[Close] == '{' ? 1 : Source[Close] == '}' ? -1 : 0;
					if (Depth == 0)
					{
						break;
					}
				}
				static const std::regex Returned("return TEXT\\(\"([A-Za-z0-9_]+)\"\\)");
				const std::string Text = Source.substr(Body, Close - Body);
				for (std::sregex_iterator Key(Text.begin(), Text.end(), Returned), None; Key != None; ++Key)
				{
					Out.MessageKeys.emplace((*Key)[1].str(), Site);
				}
			}
			for (const char* Lookup : {"VornicNewPortalLoc", "VornicNewPortalLocCount"})
			{
				for (const size_t Open : CallsOf(Source, Lookup))
				{
					const std::vector<std::string> Texts = DirectLiterals(Arguments(Source, Open));
					if (Texts.size() >= 2 && !Texts[0].empty() && std::all_of(Texts[0].begin(), Texts[0].end(), IsNamePart))
					{
						Out.LookupTexts.emplace(Texts[0], Texts[1]);
						Out.LookupSites.emplace(Texts[0], Site);
					}
				}
			}
		}
		return Out;
	}

	std::string ToStd(const FString& Text) { return std::string(TCHAR_TO_UTF8(*Text)); }
	FString ToF(const std::string& Text) { return FString(UTF8_TO_TCHAR(Text.c_str())); }

	// The keys of a table file (header "Key,SourceString").
	std::set<std::string> TableKeys(const FString& File)
	{
		std::set<std::string> Keys;
		FStringTableRef Table = FStringTable::NewStringTable();
		if (Table->ImportStrings(File))
		{
			Table->EnumerateSourceStrings([&Keys](const FString& Key, const FString&) {
				Keys.insert(ToStd(Key));
				return true;
			});
		}
		return Keys;
	}

	// The key is an entry of the portal's or the service messages' table.
	bool InTables(const FString& Key)
	{
		FString Text;
		if (VornicNewPortalLocFind(*Key, Text))
		{
			return true;
		}
		const FStringTableConstPtr Server = FStringTableRegistry::Get().FindOrLoadStringTable(LOC_VornicServerStrings, EStringTableLoadingPolicy::FindOrLoad);
		return Server.IsValid() && Server->GetSourceString(Key, Text);
	}

	class PortalTextKeys : public ::testing::Test
	{
	protected:
		void SetUp() override { SavedCulture = FInternationalization::Get().GetCurrentCulture()->GetName(); }
		void TearDown() override { FInternationalization::Get().SetCurrentCulture(SavedCulture); }
		FString SavedCulture;
	};
}

TEST_F(PortalTextKeys, EveryKeyTheScreensNameShowsATextInEnglishAndInGerman)
{
	const FNamedKeys Named = ReadNamedKeys();
	// The walk finds the keys of the places that showed raw keys.
	for (const char* Known : {"PasswordChanged", "AccountRegistration", "PersonalAccount", "SwitchAccountMessage", "SaveExeFailed", "SelectFile", "AllocatingServer",
			 "ConnectionTimeout", "CollabLobbyFullError"})
	{
		EXPECT_EQ(Named.MessageKeys.count(Known), 1u) << Known;
	}
	ASSERT_GT(Named.LookupTexts.size(), 600u);

	for (const TCHAR* Culture : {TEXT("en"), TEXT("de")})
	{
		ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(Culture));
		const std::string In = ToStd(Culture);
		for (const auto& [Key, Site] : Named.MessageKeys)
		{
			EXPECT_TRUE(InTables(ToF(Key))) << Key << " (" << Site << ") is in no text table: shown as it is";
			EXPECT_FALSE(UVornicNewPortalController::LocalizedMessage(ToF(Key)).IsEmpty()) << Key << " (" << Site << ") in " << In;
		}
		for (const auto& [Key, English] : Named.LookupTexts)
		{
			const FString Shown = VornicNewPortalLoc(*ToF(Key), *ToF(English));
			EXPECT_FALSE(Shown.IsEmpty()) << Key << " (" << Named.LookupSites.at(Key) << ") in " << In;
			EXPECT_FALSE(ToStd(Shown) == Key && ReadsAsItsKey(Key)) << Key << " (" << Named.LookupSites.at(Key) << ") is shown as its key in " << In;
			// Every text is in the tables, so German never falls back to the English written beside
			// the key; and the English table says what the screen says (text keys ignore case).
			FString Table;
			EXPECT_TRUE(VornicNewPortalLocFind(*ToF(Key), Table)) << Key << " (" << Named.LookupSites.at(Key) << ") is in no table: English in " << In;
			EXPECT_TRUE(In != "en" || Table.Equals(ToF(English), ESearchCase::IgnoreCase))
				<< Key << " (" << Named.LookupSites.at(Key) << "): the table's English \"" << ToStd(Table) << "\" is not the screen's \"" << English << "\"";
		}
	}
}

TEST_F(PortalTextKeys, TheGermanTablesTranslateEveryEntryOfTheEnglishOnes)
{
	const FString Content = FStringTableRegistry::Get().GetContentDirectory();
	const FString German = FStringTableRegistry::Get().GetLocalizationDirectory() / TEXT("de/StringTables");
	for (const TCHAR* Table : {TEXT("NewStrings.csv"), TEXT("ServerMessages.csv")})
	{
		const std::set<std::string> English = TableKeys(Content / TEXT("StringTables") / Table);
		const std::set<std::string> Translated = TableKeys(German / Table);
		ASSERT_FALSE(English.empty()) << ToStd(Table);
		for (const std::string& Key : English)
		{
			EXPECT_EQ(Translated.count(Key), 1u) << Key << " of " << ToStd(Table) << " has no German text";
		}
		for (const std::string& Key : Translated)
		{
			EXPECT_EQ(English.count(Key), 1u) << Key << " is translated but not in the English " << ToStd(Table);
		}
	}
	// A German message reads German through the message lookup, from either table.
	ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(TEXT("de")));
	EXPECT_EQ(UVornicNewPortalController::LocalizedMessage(TEXT("PasswordChanged")), TEXT("Passwort geändert"));
	EXPECT_EQ(UVornicNewPortalController::LocalizedMessage(TEXT("E_001001")), TEXT("Die E-Mail-Adresse oder das Passwort ist nicht korrekt."));
	// So do the texts of the screens' tables of texts: a tour step, a settings tab.
	EXPECT_EQ(VornicNewPortalLoc(TEXT("TourWelcomeTitle"), TEXT("Welcome to Vornic VR Viewer")), TEXT("Willkommen im Vornic VR Viewer"));
	EXPECT_EQ(VornicNewPortalLoc(TEXT("UserInterface"), TEXT("User Interface")), TEXT("Benutzeroberfläche"));
}
