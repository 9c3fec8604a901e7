/*
 * Holds the on-screen keyboard's key rows for each supported language and looks them up by culture
 * code. The table is built once, on the first call to All, and then shared by reference;
 * ForCulture searches it and RowText turns one row of the chosen layout into text. A layout has
 * four rows, the digits and three letter rows, with optional replacements for when Shift is down.
 * NativeName and ShortLabel only produce display text for a culture and do not consult the table.
 */
#include "GUI/SceneUI/VornicKeyboardLayouts.h"

#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"

namespace VornicKeyboardLayoutRows
{
	// Layouts store plain pointers to these strings. Literals live as long as the program, so a
	// layout can be copied freely; a pointer into a temporary FString would dangle here.
	const TCHAR* const Digits = TEXT("1234567890");
	const TCHAR* const Qwerty1 = TEXT("qwertyuiop");
	const TCHAR* const Qwerty2 = TEXT("asdfghjkl");
	const TCHAR* const Qwerty3 = TEXT("zxcvbnm");
	const TCHAR* const Iberian2 = TEXT("asdfghjkl\u00e7");
	const TCHAR* const Cyrillic1 = TEXT("\u0439\u0446\u0443\u043a\u0435\u043d\u0433\u0448\u0449\u0437\u0445\u044a");
	const TCHAR* const Cyrillic2 = TEXT("\u0444\u044b\u0432\u0430\u043f\u0440\u043e\u043b\u0434\u0436\u044d");
	const TCHAR* const Cyrillic3 = TEXT("\u044f\u0447\u0441\u043c\u0438\u0442\u044c\u0431\u044e");
	const TCHAR* const ArabicMarks = TEXT("\u064b\u064c\u064d\u064e\u064f\u0650\u0651\u0652");

	// Row 0 is the digit row in every layout made here. Only the Shift text of that row can be
	// passed in; a layout that needs its own Shift text on the letter rows sets ShiftRows[1] to
	// [3] on the returned copy before adding it to the table.
	FVornicKeyboardLayout Make(const TCHAR* Culture, const TCHAR* Row1, const TCHAR* Row2, const TCHAR* Row3, const TCHAR* Shift0 = nullptr,
		bool bRomanized = false)
	{
		FVornicKeyboardLayout Layout;
		Layout.Culture = Culture;
		Layout.Rows[0] = Digits;
		Layout.Rows[1] = Row1;
		Layout.Rows[2] = Row2;
		Layout.Rows[3] = Row3;
		Layout.ShiftRows[0] = Shift0;
		Layout.bRomanized = bRomanized;
		return Layout;
	}

	// English has to stay the first entry, because ForCulture falls back to index 0. The order of
	// the others does not matter as long as no language code appears twice; the search stops at
	// the first match.
	TArray<FVornicKeyboardLayout> BuildLayouts()
	{
		TArray<FVornicKeyboardLayout> Table;
		Table.Add(Make(TEXT("en"), Qwerty1, Qwerty2, Qwerty3));
		FVornicKeyboardLayout Arabic = Make(TEXT("ar"), TEXT("\u0636\u0635\u062b\u0642\u0641\u063a\u0639\u0647\u062e\u062d\u062c\u062f"),
			TEXT("\u0634\u0633\u064a\u0628\u0644\u0627\u062a\u0646\u0645\u0643\u0637"), TEXT("\u0626\u0621\u0624\u0631\u0649\u0629\u0648\u0632\u0638\u0630"));
		// A Shift row may differ in length from the row it replaces: here twelve letters give way
		// to eight marks. Code that uses the rows must take the length from the text it gets and
		// not pair keys by index.
		Arabic.ShiftRows[1] = ArabicMarks;
		Arabic.ShiftRows[2] = TEXT("\u0623\u0625\u0622\u0640");
		Arabic.ShiftRows[3] = TEXT("\u060c\u061b\u061f\u00ab\u00bb");
		Table.Add(Arabic);
		// Turkish Shift keeps dotted and dotless i apart: i gives İ and ı gives I.
		FVornicKeyboardLayout Turkish = Make(TEXT("tr"), TEXT("qwertyu\u0131op\u011f\u00fc"), TEXT("asdfghjkl\u015fi"), TEXT("zxcvbnm\u00f6\u00e7"));
		// These rows match the unshifted ones position by position. In row 1 the dotless i at
		// index 7 pairs with plain I, and the last key of row 2, the dotted i, pairs with the
		// dotted capital.
		Turkish.ShiftRows[1] = TEXT("QWERTYUIOP\u011e\u00dc");
		Turkish.ShiftRows[2] = TEXT("ASDFGHJKL\u015e\u0130");
		Turkish.ShiftRows[3] = TEXT("ZXCVBNM\u00d6\u00c7");
		Table.Add(Turkish);
		// Accented letters that have no key of their own go on the shifted digit row. RowText
		// returns that row as written, so they appear in lower case.
		Table.Add(Make(TEXT("ca"), Qwerty1, Iberian2, Qwerty3, TEXT("\u00e0\u00e8\u00e9\u00ed\u00ef\u00f2\u00f3\u00fa\u00fc")));
		Table.Add(Make(TEXT("cs"), TEXT("qwertzuiop"), Qwerty2, TEXT("yxcvbnm"),
			TEXT("\u011b\u0161\u010d\u0159\u017e\u00fd\u00e1\u00ed\u00e9\u00fa\u016f\u0148")));
		Table.Add(Make(TEXT("de"), TEXT("qwertzuiop\u00fc"), TEXT("asdfghjkl\u00f6\u00e4"), TEXT("yxcvbnm\u00df")));
		Table.Add(Make(TEXT("es"), Qwerty1, TEXT("asdfghjkl\u00f1"), Qwerty3, TEXT("\u00e1\u00e9\u00ed\u00f3\u00fa\u00fc\u00bf\u00a1")));
		FVornicKeyboardLayout Persian = Make(TEXT("fa"), TEXT("\u0636\u0635\u062b\u0642\u0641\u063a\u0639\u0647\u062e\u062d\u062c\u0686"),
			TEXT("\u0634\u0633\u06cc\u0628\u0644\u0627\u062a\u0646\u0645\u06a9\u06af"), TEXT("\u0638\u0637\u0632\u0631\u0630\u062f\u067e\u0648\u0698"));
		Persian.ShiftRows[1] = ArabicMarks;
		Persian.ShiftRows[2] = TEXT("\u0623\u0625\u0622\u0621");
		Persian.ShiftRows[3] = TEXT("\u00ab\u00bb\u061b\u060c\u061f");
		Table.Add(Persian);
		Table.Add(Make(TEXT("fil"), Qwerty1, Qwerty2, Qwerty3));
		Table.Add(Make(TEXT("fr"), TEXT("azertyuiop"), TEXT("qsdfghjklm"), TEXT("wxcvbn"), TEXT("\u00e9\u00e8\u00e0\u00e7\u00f9\u00ea\u00ee\u00f4\u00fb")));
		FVornicKeyboardLayout Hindi = Make(TEXT("hi"), TEXT("\u094c\u0948\u093e\u0940\u0942\u092c\u0939\u0917\u0926\u091c\u0921\u093c"),
			TEXT("\u094b\u0947\u094d\u093f\u0941\u092a\u0930\u0915\u0924\u091a\u091f"), TEXT("\u0949\u0902\u092e\u0928\u0935\u0932\u0938\u092f"));
		// Devanagari has no upper case, so Shift is spelled out in full. Each key changes to a
		// related letter, such as a vowel sign to its independent vowel or ba to bha.
		Hindi.ShiftRows[1] = TEXT("\u0914\u0910\u0906\u0908\u090a\u092d\u0919\u0918\u0927\u091d\u0922\u091e");
		Hindi.ShiftRows[2] = TEXT("\u0913\u090f\u0905\u0907\u0909\u092b\u0931\u0916\u0925\u091b\u0920");
		Hindi.ShiftRows[3] = TEXT("\u0911\u0901\u0923\u0929\u0934\u0933\u0936\u0937");
		Table.Add(Hindi);
		Table.Add(Make(TEXT("it"), Qwerty1, Qwerty2, Qwerty3, TEXT("\u00e0\u00e8\u00e9\u00ec\u00f2\u00f9")));
		// Japanese, Korean and Chinese use the plain Latin rows and differ from English only in
		// their culture code and the bRomanized flag.
		Table.Add(Make(TEXT("ja"), Qwerty1, Qwerty2, Qwerty3, nullptr, true));
		Table.Add(Make(TEXT("kk"), Cyrillic1, Cyrillic2, Cyrillic3, TEXT("\u04d9\u0493\u049b\u04a3\u04e9\u04b1\u04af\u04bb\u0456")));
		Table.Add(Make(TEXT("ko"), Qwerty1, Qwerty2, Qwerty3, nullptr, true));
		Table.Add(Make(TEXT("nl"), Qwerty1, Qwerty2, Qwerty3));
		Table.Add(Make(TEXT("pl"), Qwerty1, Qwerty2, Qwerty3, TEXT("\u0105\u0107\u0119\u0142\u0144\u00f3\u015b\u017a\u017c")));
		Table.Add(Make(TEXT("pt"), Qwerty1, Iberian2, Qwerty3, TEXT("\u00e3\u00f5\u00e1\u00e9\u00ed\u00f3\u00fa\u00e2\u00ea\u00f4")));
		Table.Add(Make(TEXT("ru"), Cyrillic1, Cyrillic2, Cyrillic3, TEXT("\u0451")));
		Table.Add(Make(TEXT("sv"), TEXT("qwertyuiop\u00e5"), TEXT("asdfghjkl\u00f6\u00e4"), Qwerty3));
		// Ukrainian replaces three letters of the Russian rows, so only the bottom row can be
		// shared.
		Table.Add(Make(TEXT("uk"), TEXT("\u0439\u0446\u0443\u043a\u0435\u043d\u0433\u0448\u0449\u0437\u0445\u0457"),
			TEXT("\u0444\u0456\u0432\u0430\u043f\u0440\u043e\u043b\u0434\u0436\u0454"), Cyrillic3, TEXT("\u0491")));
		Table.Add(Make(TEXT("uz"), Qwerty1, Qwerty2, Qwerty3));
		Table.Add(Make(TEXT("vi"), Qwerty1, Qwerty2, Qwerty3, TEXT("\u0103\u00e2\u0111\u00ea\u00f4\u01a1\u01b0")));
		Table.Add(Make(TEXT("zh"), Qwerty1, Qwerty2, Qwerty3, nullptr, true));
		return Table;
	}

	// Reduces a culture code to its lower-case language: "pt-BR" becomes "pt", and "fil" stays
	// "fil". Only a hyphen splits the code, so "en_US" becomes "en_us" and matches no layout.
	FString LanguagePart(const FString& Culture)
	{
		FString Lower = Culture.ToLower();
		int32 Hyphen = INDEX_NONE;
		if (Lower.FindChar(TEXT('-'), Hyphen))
		{
			Lower.LeftInline(Hyphen);
		}
		return Lower;
	}
}

const TArray<FVornicKeyboardLayout>& FVornicKeyboardLayouts::All()
{
	// A function-local static is initialised once, even if several threads get here together, so
	// references handed out by All and ForCulture stay valid until the program shuts down.
	static const TArray<FVornicKeyboardLayout> Table = VornicKeyboardLayoutRows::BuildLayouts();
	return Table;
}

const FVornicKeyboardLayout& FVornicKeyboardLayouts::ForCulture(const FString& Culture)
{
	const TArray<FVornicKeyboardLayout>& Table = All();
	const FString Language = VornicKeyboardLayoutRows::LanguagePart(Culture);
	if (!Language.IsEmpty())
	{
		for (const FVornicKeyboardLayout& Layout : Table)
		{
			// The whole language must match, not just a prefix: "fi" does not pick up the "fil"
			// layout.
			if (Language.Equals(Layout.Culture, ESearchCase::IgnoreCase))
			{
				return Layout;
			}
		}
	}
	// Empty and unknown languages end here, so the caller gets a usable layout in every case.
	return Table[0];
}

FString FVornicKeyboardLayouts::NativeName(const FString& Culture)
{
	// An empty code skips the lookup and comes back as an empty string. A code without a known
	// culture or native name is shown in capitals instead.
	const FCulturePtr Found = Culture.IsEmpty() ? FCulturePtr() : FInternationalization::Get().GetCulture(Culture);
	if (Found.IsValid() && !Found->GetNativeName().IsEmpty())
	{
		return Found->GetNativeName();
	}
	return Culture.ToUpper();
}

FString FVornicKeyboardLayouts::ShortLabel(const FString& Culture)
{
	return VornicKeyboardLayoutRows::LanguagePart(Culture).ToUpper();
}

// A row outside 0 to 3, or one without text, gives an empty string rather than an error.
FString FVornicKeyboardLayouts::RowText(const FVornicKeyboardLayout& Layout, int32 Row, bool bShifted)
{
	if (Row < 0 || Row >= 4 || !Layout.Rows[Row])
	{
		return FString();
	}
	if (!bShifted)
	{
		return Layout.Rows[Row];
	}
	// Null and empty Shift rows both mean "no special text" and fall through to upper-casing.
	if (Layout.ShiftRows[Row] && *Layout.ShiftRows[Row])
	{
		return Layout.ShiftRows[Row];
	}
	// For "en", row 1 becomes "QWERTYUIOP". Digits have no upper case, so a layout without
	// ShiftRows[0] shows the same digits with Shift down.
	return FString(Layout.Rows[Row]).ToUpper();
}
