/*
 * Feeds lists of actions to a CVornicActionDataFinder and checks the kind codes and data indexes
 * it answers, then the JavaScript arrays it puts in place of named placeholders. The finder keeps
 * what it has collected between calls, so a later Find in the same test continues the numbering of
 * the earlier one, and Export shows everything gathered so far. Scene state numbers come from the
 * fixture's maps and annotation scripts land in its script list. GoogleTest builds a new fixture
 * for each test, so numbering starts at 0 again there.
 */
#include "ActionFixture.h"

#include "VornicActionDataFinder.h"

using namespace Vornic;
using ActionTest::Actions;

namespace
{

class Finder : public Actions
{
protected:
	CVornicActionDataFinder finder{m_byGuid, m_byName, m_scripts};
	// Tests fill both maps after the finder has been built and expect its lookups to see the new
	// entries.
	std::map<CVornicUUID, int> m_byGuid;
	std::map<CVornicString, int> m_byName;
	std::vector<CVornicString> m_scripts;

	// Kinds and indexes of the actions, as "kinds|indexes".
	std::wstring Find(std::vector<CVornicAction> actions)
	{
		// Both lists have one entry per action, in the order given. An index of -1 means that no
		// data was recorded for that action.
		CVornicString kinds, indexes;
		finder.FindActionsData(actions, kinds, indexes);
		return kinds.toStdWString() + L"|" + indexes.toStdWString();
	}

	std::wstring Export(const wchar_t* placeholder)
	{
		// The text is nothing but the placeholder, so what comes back is exactly its replacement.
		CVornicString text(placeholder);
		finder.ExportActionsData(text);
		return text.toStdWString();
	}

	template <typename T>
	static CVornicAction Of(T kind)
	{
		// The address of the by-value parameter is enough, because CVornicAction makes its own
		// copy.
		return CVornicAction(&kind);
	}
};

} // namespace

TEST_F(Finder, CodesAndIndexesOfAList)
{
	EXPECT_EQ(Find({}), L"[]|[]");
	// The stop action has code 4 but no data to point at, hence index -1; an empty action gets -1
	// in both lists.
	EXPECT_EQ(Find({UrlAction(L"http://a"), Of(CVornicActionAnimationStop()), CVornicAction()}), L"[0,4,-1]|[0,-1,-1]");
	CVornicActionLoadScene scene;
	scene.SetUrl(CVornicString(L"x"));
	EXPECT_EQ(Find({Of(scene), Of(CVornicActionVideo()), Of(CVornicActionImportModel()), UrlAction(L"b")}), L"[-1,-1,-1,0]|[-1,-1,-1,1]");
}

TEST_F(Finder, EveryKindAndItsEmptyCase)
{
	CVornicActionPlaySequence sequence;
	sequence.SetName(CVornicString(L"Seq"));
	CVornicActionSceneState state(2);
	// Kinds mostly come in pairs, with and without usable data: the code stays the same and the
	// index tells them apart. A message box needs just a title to count, while a start frame of -1
	// makes a partial animation unusable.
	EXPECT_EQ(Find({UrlAction(L""), Of(state), Of(CVornicActionMessageBox()), Of(CVornicActionMessageBox(CVornicString(L"t"), CVornicString())),
				  Of(CVornicActionAnimationPlay(false, -1, 4)), Of(CVornicActionAnimationPlay(false, 1, 4)),
				  Of(CVornicActionAnnot3DScript()), Of(CVornicActionAnnot3DScript(CVornicString(L"x"))),
				  Of(CVornicActionMultiAction(CVornicActionMultiAction::eTriggeringModeLoop)),
				  Of(CVornicActionPrepopulateFormTextBox(CVornicString(L"k"))), Of(CVornicActionSound(CVornicString(L"s.wav"))),
				  Of(CVornicActionSound()), Of(sequence), Of(CVornicActionPlaySequence()), Of(CVornicActionApplyCamera(CVornicString(L"C"))),
				  Of(CVornicActionApplyCamera())}),
		L"[0,1,2,2,3,3,5,5,6,7,8,8,9,9,10,10]|[-1,0,-1,0,-1,0,-1,0,-1,0,0,-1,0,-1,0,-1]");
	// The sequence without a name still takes a place in the name array although its index is -1;
	// the sound without a file adds nothing to the sound names.
	EXPECT_EQ(finder.PlaySequenceFinder().GetSequenceNameArray().size(), 2u);
	EXPECT_EQ(finder.SoundFinder().GetSoundFileNames(), std::vector<CVornicString>{CVornicString(L"s.wav")});
}

TEST_F(Finder, MultiActionsRecordTheirChildrenFirst)
{
	CVornicAction twoUrls = Of(CVornicActionMultiAction({UrlAction(L"a"), UrlAction(L"b")}, CVornicActionMultiAction::eTriggeringModeSwing));
	// The children go into the URL list as 0 and 1 before the multi action takes entry 0 of its
	// own lists.
	EXPECT_EQ(Find({twoUrls}), L"[6]|[0]");
	EXPECT_EQ(Export(L"actionsUrlsJSConst"), L"[[\"a\",\"b\"]]");
	EXPECT_EQ(Export(L"actionsMultiActionTypesArrayJSConst"), L"[[[0,0]]]");
	EXPECT_EQ(Export(L"actionsMultiActionLocalDataIndexesJSConst"), L"[[[0,1]]]");
	EXPECT_EQ(Export(L"actionsMultiActionTriggeringModesJSConst"), L"[[2]]");

	CVornicAction outer = Of(CVornicActionMultiAction({twoUrls}, static_cast<CVornicActionMultiAction::enumTriggeringMode>(7)));
	// Nothing is shared with the first call: the inner action is recorded again as entry 1 with
	// new URLs 2 and 3, so the outer one becomes entry 2 and refers to its child as kind 6, index
	// 1.
	EXPECT_EQ(Find({outer}), L"[6]|[2]");
	EXPECT_EQ(Export(L"actionsMultiActionTypesArrayJSConst"), L"[[[0,0],[0,0],[6]]]");
	EXPECT_EQ(Export(L"actionsMultiActionLocalDataIndexesJSConst"), L"[[[0,1],[2,3],[1]]]");
	// Swing is exported as 2, and the unknown mode 7 falls back to 0.
	EXPECT_EQ(Export(L"actionsMultiActionTriggeringModesJSConst"), L"[[2,2,0]]");
}

TEST_F(Finder, SceneStatesResolveThroughTheCallersMaps)
{
	CVornicUUID known, unknown;
	known.Generate();
	unknown.Generate();
	m_byGuid[known] = 4;
	m_byName[CVornicString(L"open door")] = 7;
	m_byName[CVornicString(L"bad")] = -2;

	CVornicActionSceneState byGuid(1), missingGuid(1), byName(CVornicString(L"Open Door")), unknownName(CVornicString(L"x")), badNumber(CVornicString(L"Bad"));
	// The GUID wins over the index given to the constructor: this state exports 4 from the map,
	// not 1.
	byGuid.SetGuid(known);
	missingGuid.SetGuid(unknown);
	// "Open Door" finds the lower-case key "open door". A GUID or name that is not in the maps, a
	// mapped number below 0 and a negative index all give -1 and take no slot, so the two hits are
	// numbered 0 and 1.
	EXPECT_EQ(Find({Of(byGuid), Of(missingGuid), Of(byName), Of(unknownName), Of(badNumber), Of(CVornicActionSceneState(-3))}), L"[1,1,1,1,1,1]|[0,-1,1,-1,-1,-1]");
	EXPECT_EQ(Export(L"actionsSceneStatesIndexesJSConst"), L"[[4,7]]");
}

TEST_F(Finder, UrlsGetASchemeAndOnlyWebSchemesPass)
{
	EXPECT_EQ(Find({UrlAction(L"WWW.Example.com"), UrlAction(L"https://x.org/a"), UrlAction(L"docs/page.html"), UrlAction(L"javascript:alert(1)"),
				  UrlAction(L"JavaScript:x"), UrlAction(L"file:///etc/passwd")}),
		L"[0,0,0,0,0,0]|[0,1,2,-1,-1,-1]");
	EXPECT_EQ(Export(L"actionsUrlsJSConst"), L"[[\"http://WWW.Example.com\",\"https://x.org/a\",\"docs/page.html\"]]");
}

TEST_F(Finder, TextsAreEscapedForThePage)
{
	Find({Of(CVornicActionMessageBox(CVornicString(L" Say \"hi\" "), CVornicString(L"</script>"))),
		Of(CVornicActionApplyCamera(CVornicString(L"Cam\\1"))), Of(CVornicActionPrepopulateFormTextBox(CVornicString(L"k\u00e9y"))),
		Of(CVornicActionAnnot3DScript(CVornicString(L"a(\"q\")\nb\\c")))});
	// The leading space is trimmed, quotes are escaped, and the text ends in a space, a backslash
	// and a space, which a JavaScript string reads as two spaces.
	EXPECT_EQ(Export(L"actionsMessageBoxTitleJSConst"), L"[[\"Say \\\"hi\\\" \\ \"]]");
	// The "<" must not appear as such, or an HTML parser would end the surrounding script element
	// at this text.
	EXPECT_EQ(Export(L"actionsMessageBoxTextJSConst"), L"[[\"\\u003c/script> \\ \"]]");
	EXPECT_EQ(Export(L"actionsCameraNameJSConst"), L"[[\"Cam\\\\1\"]]");
	EXPECT_EQ(Export(L"actionsPrepopulateFormTextBoxAttributeKeyNameJSConst"), L"[[\"k\\u00e9y\"]]");
	ASSERT_EQ(m_scripts.size(), 1u);
	// The script itself goes to the caller's list, with its line break turned into a space; the
	// page gets just its position there, as the string "0".
	EXPECT_EQ(m_scripts[0], CVornicString(L"a(\\\"q\\\") b\\\\c"));
	EXPECT_EQ(Export(L"actionsAnnot3DScriptsIndexesJSConst"), L"[[\"0\"]]");
}

TEST_F(Finder, ExportFillsEveryPlaceholderOnce)
{
	CVornicActionPlaySequence byGuid, byName;
	CVornicUUID guid;
	guid.Generate();
	byGuid.SetGuid(guid);
	byGuid.SetLooping(true);
	// A name that looks like a placeholder must come out as it is, which shows that inserted data
	// is not searched for placeholders again.
	byName.SetName(CVornicString(L"actionsUrlsJSConst"));
	Find({Of(CVornicActionSound(CVornicString(L"a.wav"))), Of(CVornicActionSound(CVornicString(L"b.wav"))), Of(byGuid), Of(byName),
		Of(CVornicActionAnimationPlay(true, 2, 5))});

	CVornicString page(L"s=actionsSoundRichMediaIndexesJSConst;n=actionsPlaySequenceNameJSConst;l=actionsPlaySequenceLoopJSConst;"
					   L"f=actionsAnimationPlayFromJSConst;t=actionsAnimationPlayToJSConst;i=actionsIsFullAnimationJSConst;"
					   L"u=actionsUrlsJSConst;u2=actionsUrlsJSConst;z=unknownJSConst");
	finder.ExportActionsData(page);
	// Sound numbers start at 1 here and are strings. The sequence without a name shows its GUID
	// instead, a placeholder used twice is filled both times, a list without entries becomes [[]],
	// and an unknown placeholder stays.
	const std::wstring expected = L"s=[[\"1\",\"2\"]];n=[[\"" + static_cast<CVornicString>(guid).toStdWString() +
		L"\",\"actionsUrlsJSConst\"]];l=[[true,false]];f=[[2]];t=[[5]];i=[[true]];u=[[]];u2=[[]];z=unknownJSConst";
	EXPECT_EQ(page.toStdWString(), expected);
	EXPECT_EQ(finder.PlaySequenceFinder().GetSequenceGuidArray(), std::vector<CVornicUUID>{guid});
	EXPECT_EQ(finder.SoundFinder().GetSoundLoops(), (std::vector<bool>{false, false}));
}
