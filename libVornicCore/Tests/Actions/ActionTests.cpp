/*
 * Checks how CVornicAction owns, runs and archives the action it holds, and how the individual
 * kinds behave. Run tests put an ActionListener on the message bus and compare the URL texts that
 * arrive, joined into one string, with the expected order of children. Archive tests write into
 * memory and read back at chosen versions, which shows where fields begin to exist and what a
 * failed read leaves behind. The sound tests also look at the shared media manager, and the last
 * test swaps the shared action starter and puts it back.
 */
#include "ActionFixture.h"

using namespace Vornic;
using ActionTest::ActionListener;
using ActionTest::Actions;

namespace
{

CVornicAction MultiOf(std::vector<CVornicAction> children, CVornicActionMultiAction::enumTriggeringMode mode)
{
	CVornicActionMultiAction multi(children, mode);
	return CVornicAction(&multi);
}

std::vector<CVornicAction> ThreeUrls()
{
	return {Actions::UrlAction(L"a"), Actions::UrlAction(L"b"), Actions::UrlAction(L"c")};
}

// Joins without a separator, so one-letter URLs turn an order of runs into a word such as "abcb".
CVornicString Joined(const std::vector<CVornicString>& texts)
{
	CVornicString out;
	for (const CVornicString& text : texts)
		out = out + text;
	return out;
}

// Counts the entries under one name; several sounds with the same file count separately, so the
// answer can be above 1.
size_t RegisteredSounds(const wchar_t* name)
{
	auto files = CVornicReferencedMediaManager::getInstance()->GetMediaFiles(eVornicMediaFileType_Sound);
	return files.count(CVornicString(name));
}

} // namespace

TEST_F(Actions, HoldsPrivateCopiesThatStayIndependent)
{
	CVornicActionUrl source(CVornicString(L"www.one.com"));
	CVornicAction first(&source);
	source.SetUrl(CVornicString(L"changed"));
	ASSERT_NE(first.GetBasicAction(), nullptr);
	EXPECT_NE(first.GetBasicAction(), static_cast<CVornicBasicAction*>(&source));
	// One reference means that nobody but the wrapper holds the copy.
	EXPECT_EQ(first.GetBasicAction()->ReferenceCount(), 1);

	CVornicAction second(first);
	dynamic_cast<CVornicActionUrl*>(second.GetBasicAction())->SetUrl(CVornicString(L"two"));
	EXPECT_EQ(dynamic_cast<CVornicActionUrl*>(first.GetBasicAction())->GetUrl(), CVornicString(L"www.one.com"));

	CVornicBasicAction* held = first.GetBasicAction();
	CVornicAction& alias = first;
	// Assigning an action to itself must keep the held object; giving up the old one before
	// copying would lose it.
	first = alias;
	EXPECT_EQ(first.GetBasicAction(), held);

	first = CVornicAction();
	EXPECT_TRUE(first.IsNull());
	// The setter copies as well, so the two wrappers never share one object.
	first.SetBasicAction(second.GetBasicAction());
	EXPECT_NE(first.GetBasicAction(), second.GetBasicAction());
	EXPECT_EQ(dynamic_cast<CVornicActionUrl*>(first.GetBasicAction())->GetUrl(), CVornicString(L"two"));
}

TEST_F(Actions, UnregisteredKindGivesAnEmptyAction)
{
	// A kind that the archivable factory does not know cannot be copied, so the wrapper ends up
	// empty instead of holding the caller's object.
	struct Unknown : CVornicBasicAction
	{
	};
	Unknown unknown;
	EXPECT_TRUE(CVornicAction(&unknown).IsNull());
	EXPECT_EQ(CVornicAction::CreateBasicActionCopy(nullptr), nullptr);
}

TEST_F(Actions, RunDistributesTheHeldActionOrANullValue)
{
	ActionListener listener;
	CVornicAction action = UrlAction(L"x");
	action.Run();
	CVornicAction().Run();
	ASSERT_EQ(listener.received.size(), 2u);
	// The message carries the held object itself, not another copy.
	EXPECT_EQ(listener.received[0].get(), action.GetBasicAction());
	// An empty action still sends its message: the named value is there, but it is a null pointer.
	EXPECT_TRUE(listener.hadValue[1]);
	EXPECT_EQ(listener.received[1].get(), nullptr);
}

TEST_F(Actions, MultiActionModesStepThroughTheChildren)
{
	struct Case
	{
		CVornicActionMultiAction::enumTriggeringMode mode;
		const wchar_t* expected;
	};
	// Six runs over the children a, b, c. Swing turns round at the ends without repeating them
	// (indexes 0, 1, 2, 1, 0, 1), loop starts over after c, and run-all sends three URLs per run,
	// 18 in total. No mode and an unknown mode send nothing.
	const Case cases[] = {
		{CVornicActionMultiAction::eTriggeringModeSwing, L"abcbab"},
		{CVornicActionMultiAction::eTriggeringModeLoop, L"abcabc"},
		{CVornicActionMultiAction::eTriggeringModeRunAll, L"abcabcabcabcabcabc"},
		{CVornicActionMultiAction::eTriggeringModeNone, L""},
		{static_cast<CVornicActionMultiAction::enumTriggeringMode>(9), L""},
	};
	for (const Case& c : cases)
	{
		ActionListener listener;
		// Built anew for each mode, because the position is kept in the multi action between runs.
		CVornicAction multi = MultiOf(ThreeUrls(), c.mode);
		for (int run = 0; run < 6; ++run)
			multi.Run();
		EXPECT_EQ(Joined(listener.urls), CVornicString(c.expected)) << "mode " << c.mode;
	}
}

TEST_F(Actions, RandomModeNeverRepeatsAndSingleChildStaysValid)
{
	ActionListener listener;
	CVornicAction multi = MultiOf(ThreeUrls(), CVornicActionMultiAction::eTriggeringModeRandom);
	for (int run = 0; run < 60; ++run)
		multi.Run();
	ASSERT_EQ(listener.urls.size(), 60u);
	// The rule covers neighbouring runs only; the same child may come back after another one.
	for (size_t i = 1; i < listener.urls.size(); ++i)
		EXPECT_NE(listener.urls[i], listener.urls[i - 1]);

	// With one child there is no other to pick and no neighbour to swing to. It has to run every
	// time, and the index must stay 0 instead of stepping out of the list.
	for (auto mode : {CVornicActionMultiAction::eTriggeringModeRandom, CVornicActionMultiAction::eTriggeringModeSwing})
	{
		ActionListener single;
		CVornicAction one = MultiOf({UrlAction(L"only")}, mode);
		for (int run = 0; run < 3; ++run)
			one.Run();
		EXPECT_EQ(Joined(single.urls), CVornicString(L"onlyonlyonly"));
		EXPECT_EQ(dynamic_cast<CVornicActionMultiAction*>(one.GetBasicAction())->CurrentActionIndex(), 0);
	}
}

TEST_F(Actions, NestedMultiActionRunsAsAFreshCopyEachTime)
{
	ActionListener listener;
	CVornicAction inner = MultiOf(ThreeUrls(), CVornicActionMultiAction::eTriggeringModeLoop);
	CVornicAction outer = MultiOf({inner, UrlAction(L"z")}, CVornicActionMultiAction::eTriggeringModeRunAll);
	for (int run = 0; run < 3; ++run)
		outer.Run();
	// If the inner loop kept its position, the result would be "azbzcz". As each outer run works
	// on a new copy, the inner action starts at "a" every time.
	EXPECT_EQ(Joined(listener.urls), CVornicString(L"azazaz"));
}

TEST_F(Actions, MultiActionSettersRestartStepping)
{
	CVornicAction action = MultiOf(ThreeUrls(), CVornicActionMultiAction::eTriggeringModeSwing);
	auto* multi = dynamic_cast<CVornicActionMultiAction*>(action.GetBasicAction());
	ActionListener listener;
	action.Run();
	action.Run();
	action.Run();
	// After a, b and c the swing has already turned: the next child is b at index 1, and the step
	// is -1.
	EXPECT_EQ(multi->CurrentActionIndex(), 1);
	EXPECT_EQ(multi->IncreamntFactor(), -1);
	// Changing the mode resets both position and direction; a step of -1 left over from swing
	// would send the loop backwards.
	multi->SetTriggeringMode(CVornicActionMultiAction::eTriggeringModeLoop);
	EXPECT_EQ(multi->CurrentActionIndex(), 0);
	EXPECT_EQ(multi->IncreamntFactor(), 1);
	action.Run();
	std::vector<CVornicAction> list = ThreeUrls();
	// The run before this moved the index to 1, so the 0 below comes from setting the list.
	multi->SetActionsList(list);
	EXPECT_EQ(multi->CurrentActionIndex(), 0);
	// An index past the end of the three children is tolerated: the next run starts at the first
	// child, giving the last "a" of "abcaa".
	multi->SetCurrentActionIndex(7);
	action.Run();
	EXPECT_EQ(Joined(listener.urls), CVornicString(L"abcaa"));
}

TEST_F(Actions, EmptyActionArchivesAsOneFalseFlag)
{
	CVornicAction empty;
	VornicTest::MemoryArchive writer(false);
	ASSERT_TRUE(empty.ArchiveReadWrite(writer));
	// The record is a single flag byte that says whether an action follows.
	EXPECT_EQ(writer.Bytes(), std::vector<uint8_t>{0});

	CVornicAction target = UrlAction(L"old");
	VornicTest::MemoryArchive reader(true, writer.Bytes());
	ASSERT_TRUE(target.ArchiveReadWrite(reader));
	// Reading the false flag clears what the target held, so loading replaces and never merges.
	EXPECT_TRUE(target.IsNull());
}

TEST_F(Actions, OldArchivesLeaveTheHeldAction)
{
	CVornicAction source = UrlAction(L"new");
	CVornicAction target = UrlAction(L"kept");
	// At this version the read succeeds but does not touch the target, unlike an empty record at
	// the current version, which clears it.
	ASSERT_TRUE(RoundTrip(source, target, 10216));
	EXPECT_EQ(dynamic_cast<CVornicActionUrl*>(target.GetBasicAction())->GetUrl(), CVornicString(L"kept"));
}

TEST_F(Actions, TruncatedRecordFailsAndLeavesTheActionEmpty)
{
	CVornicAction source = UrlAction(L"http://example.org/page");
	VornicTest::MemoryArchive writer(false);
	ASSERT_TRUE(source.ArchiveReadWrite(writer));
	std::vector<uint8_t> bytes = writer.Bytes();
	// The cuts leave just the first byte, half of the record, and everything but its last byte.
	for (size_t cut : {size_t(1), bytes.size() / 2, bytes.size() - 1})
	{
		CVornicAction target = UrlAction(L"old");
		VornicTest::MemoryArchive reader(true, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
		EXPECT_FALSE(target.ArchiveReadWrite(reader)) << cut;
		// The old action must not survive a failed read, so the caller finds an empty action and
		// neither stale nor half-read data.
		EXPECT_TRUE(target.IsNull());
	}
}

TEST_F(Actions, EveryKindSurvivesAnArchiveRoundTrip)
{
	CVornicUUID guid;
	guid.Generate();
	CVornicActionAnimationPlay play(false, 3, 9);
	CVornicActionAnimationStop stop;
	CVornicActionAnnot3DScript script(CVornicString(L"say(\"hi\")"));
	CVornicActionApplyCamera camera(CVornicString(L"Front"));
	CVornicActionImportModel model;
	model.SetUrl(CVornicString(L"m.sim"));
	CVornicActionLoadScene scene;
	scene.SetUrl(CVornicString(L"s.sim"));
	CVornicActionMessageBox box(CVornicString(L"T"), CVornicString(L"Body"));
	CVornicActionPlaySequence sequence;
	sequence.SetName(CVornicString(L"Seq"));
	sequence.SetGuid(guid);
	sequence.SetLooping(true);
	sequence.SetStartActive(true);
	CVornicActionPrepopulateFormTextBox form(CVornicString(L"email"));
	CVornicActionSceneState state(CVornicString(L"Open"));
	state.SetGuid(guid);
	CVornicActionSound sound(CVornicString(L"media/ding.wav"));
	sound.SetLooping(true);
	CVornicActionUrl url(CVornicString(L"http://a"));
	CVornicString html(L"local/index.html");
	url.SetLocalHtmlPath(html);
	url.SetStartupHtmlFile(CVornicString(L"start.html"));
	CVornicActionVideo video;
	video.SetActionType(eMediaActionSeek);
	video.SetTime(42);
	video.SetName(CVornicString(L"Intro"));
	video.SetMaterialGUID(guid);
	// The list holds copies of the box and the stop action, so the originals can be archived
	// separately below.
	CVornicActionMultiAction multi(std::vector<CVornicAction>{CVornicAction(&box), CVornicAction(&stop)}, CVornicActionMultiAction::eTriggeringModeLoop);

	// The checks after the loop pick results by position in this list, so read[7] is the sequence
	// and read[13] the multi action. Add a new kind at the end, or renumber them.
	std::vector<CVornicBasicAction*> kinds = {&play, &stop, &script, &camera, &model, &scene, &box, &sequence, &form, &state, &sound, &url, &video, &multi};
	std::vector<CVornicAction> read;
	for (CVornicBasicAction* kind : kinds)
	{
		CVornicAction source(kind);
		// The target starts empty, so the reader has to create the right kind from the record
		// alone.
		CVornicAction target;
		ASSERT_TRUE(RoundTrip(source, target)) << CVornicArchivableFactory::GetInstance()->TypeOf(kind).toStdString();
		ASSERT_FALSE(target.IsNull());
		// Compares the exact dynamic types; a cast to a base type would also accept a related
		// kind.
		EXPECT_EQ(typeid(*target.GetBasicAction()), typeid(*kind));
		read.push_back(target);
	}
	auto* p = dynamic_cast<CVornicActionAnimationPlay*>(read[0].GetBasicAction());
	EXPECT_FALSE(p->IsFullAnimation());
	EXPECT_EQ(p->GetAnimationFromFrame(), 3);
	EXPECT_EQ(p->GetAnimationToFrame(), 9);
	EXPECT_EQ(dynamic_cast<CVornicActionAnnot3DScript*>(read[2].GetBasicAction())->GetAnnot3DScript(), script.GetAnnot3DScript());
	EXPECT_EQ(dynamic_cast<CVornicActionApplyCamera*>(read[3].GetBasicAction())->GetCameraName(), CVornicString(L"Front"));
	EXPECT_EQ(dynamic_cast<CVornicActionImportModel*>(read[4].GetBasicAction())->GetUrl(), CVornicString(L"m.sim"));
	EXPECT_EQ(dynamic_cast<CVornicActionLoadScene*>(read[5].GetBasicAction())->GetUrl(), CVornicString(L"s.sim"));
	EXPECT_EQ(dynamic_cast<CVornicActionMessageBox*>(read[6].GetBasicAction())->GetMessageText(), CVornicString(L"Body"));
	auto* seq = dynamic_cast<CVornicActionPlaySequence*>(read[7].GetBasicAction());
	EXPECT_EQ(seq->GetName(), CVornicString(L"Seq"));
	EXPECT_EQ(seq->GetGuid(), guid);
	EXPECT_TRUE(seq->GetLooping() && seq->GetSartActive());
	EXPECT_EQ(dynamic_cast<CVornicActionPrepopulateFormTextBox*>(read[8].GetBasicAction())->GetAttributeKeyName(), CVornicString(L"email"));
	auto* st = dynamic_cast<CVornicActionSceneState*>(read[9].GetBasicAction());
	// The state was chosen by name, so after reading it must not count as chosen by index, and its
	// index is -1.
	EXPECT_FALSE(st->IsByIndex());
	EXPECT_EQ(st->GetSceneStateIndex(), -1);
	EXPECT_EQ(st->GetSceneStateName(), CVornicString(L"Open"));
	EXPECT_EQ(st->GetGuid(), guid);
	auto* so = dynamic_cast<CVornicActionSound*>(read[10].GetBasicAction());
	EXPECT_EQ(so->GetFileName(), CVornicString(L"media/ding.wav"));
	EXPECT_TRUE(so->GetLooping());
	auto* u = dynamic_cast<CVornicActionUrl*>(read[11].GetBasicAction());
	EXPECT_EQ(u->GetLocalHtmlPath(), html);
	EXPECT_EQ(u->GetStartupHtmlFile(), CVornicString(L"start.html"));
	auto* v = dynamic_cast<CVornicActionVideo*>(read[12].GetBasicAction());
	EXPECT_EQ(v->GetActionType(), eMediaActionSeek);
	EXPECT_EQ(v->GetTime(), 42);
	EXPECT_EQ(v->GetMaterialGUID(), guid);
	auto* m = dynamic_cast<CVornicActionMultiAction*>(read[13].GetBasicAction());
	EXPECT_EQ(m->TriggeringMode(), CVornicActionMultiAction::eTriggeringModeLoop);
	std::vector<CVornicAction> children;
	m->ListActions(children);
	ASSERT_EQ(children.size(), 2u);
	EXPECT_NE(dynamic_cast<CVornicActionMessageBox*>(children[0].GetBasicAction()), nullptr);
	EXPECT_NE(dynamic_cast<CVornicActionAnimationStop*>(children[1].GetBasicAction()), nullptr);
}

TEST_F(Actions, AnimationPlayFieldsFollowTheFlagAndVersions)
{
	CVornicActionAnimationPlay full(true, 4, 8);
	CVornicActionAnimationPlay target(false, 11, 12);
	VornicTest::MemoryArchive writer(false);
	ASSERT_TRUE(full.ArchiveReadWrite(writer));
	// A full animation writes its flag and no frame numbers, which makes one byte.
	EXPECT_EQ(writer.Bytes().size(), 1u);
	VornicTest::MemoryArchive reader(true, writer.Bytes());
	ASSERT_TRUE(target.ArchiveReadWrite(reader));
	EXPECT_TRUE(target.IsFullAnimation());
	// As the record has no frames, the target keeps its own 11 although its flag has changed to
	// full.
	EXPECT_EQ(target.GetAnimationFromFrame(), 11);

	// Before 10304 the record holds no fields: a factory-made action keeps its defaults.
	CVornicActionAnimationPlay partial(false, 5, 6);
	CVornicAction old(&partial);
	CVornicAction readOld;
	// The wrapper is archived here, not the bare kind, so the action read back is a newly made one
	// and cannot show values left over from 5 and 6.
	ASSERT_TRUE(RoundTrip(old, readOld, 10303));
	auto* made = dynamic_cast<CVornicActionAnimationPlay*>(readOld.GetBasicAction());
	ASSERT_NE(made, nullptr);
	EXPECT_TRUE(made->IsFullAnimation());
	EXPECT_EQ(made->GetAnimationFromFrame(), 0);
	EXPECT_EQ(made->GetAnimationToFrame(), 0);
}

TEST_F(Actions, UrlHtmlFieldsAppearByVersion)
{
	struct Case
	{
		unsigned int version;
		bool local;
		bool startup;
	};
	// The local path is stored from 10305 on and the startup file from 10311 on; 10304 and 10310
	// are the last versions without them. The plain URL survives in all four.
	for (Case c : {Case{10304, false, false}, Case{10305, true, false}, Case{10310, true, false}, Case{10311, true, true}})
	{
		CVornicActionUrl source(CVornicString(L"u"));
		CVornicString local(L"l.html");
		source.SetLocalHtmlPath(local);
		source.SetStartupHtmlFile(CVornicString(L"s.html"));
		CVornicActionUrl target;
		ASSERT_TRUE(RoundTrip(source, target, c.version));
		EXPECT_EQ(target.GetUrl(), CVornicString(L"u"));
		EXPECT_EQ(target.GetLocalHtmlPath().IsEmpty(), !c.local) << c.version;
		EXPECT_EQ(target.GetStartupHtmlFile().IsEmpty(), !c.startup) << c.version;
	}
}

TEST_F(Actions, KindsBelowTheirGateWriteNothing)
{
	CVornicActionVideo video;
	CVornicActionApplyCamera camera(CVornicString(L"c"));
	CVornicActionSound sound;
	CVornicActionMultiAction multi;
	// Each number is the first version that supports the kind, so support has to change exactly
	// there: video is refused at 12303 and accepted at 12304.
	for (auto [kind, gate] : std::vector<std::pair<CVornicBasicAction*, unsigned int>>{{&video, 12304}, {&camera, 12202}, {&sound, 11009}, {&multi, 10229}})
	{
		EXPECT_FALSE(CVornicArchiveBase::IsSupportedByVersion(kind, gate - 1));
		EXPECT_TRUE(CVornicArchiveBase::IsSupportedByVersion(kind, gate));
	}
}

TEST_F(Actions, VideoTypeAndDescription)
{
	CVornicActionVideo video;
	video.SetTime(30);
	video.SetActionType(eMediaActionPlay);
	// Plain play has no use for a time, so choosing it clears the 30 set before.
	EXPECT_EQ(video.GetTime(), 0);
	// A time set while the type is play is still stored, and it survives the change to a type that
	// uses it.
	video.SetTime(30);
	video.SetActionType(eMediaActionPlayDuration);
	EXPECT_EQ(video.GetTime(), 30);

	video.SetName(CVornicString(L"Intro"));
	struct Case
	{
		enumMediaActionType type;
		int time;
		const wchar_t* text;
	};
	// Times are shown as minutes and seconds with two digits each, so 65 gives 01:05 and 754 gives
	// 12:34. Minutes do not roll over into hours: 3600 is 60:00. Seek says "to" and play duration
	// says "for", toggle and pause show no time, and without a type nothing stands between the two
	// spaces.
	const Case cases[] = {
		{eMediaActionSeek, 65, L"Video ( Seek Intro to 01:05 )"},
		{eMediaActionSeek, 3600, L"Video ( Seek Intro to 60:00 )"},
		{eMediaActionSeek, 599, L"Video ( Seek Intro to 09:59 )"},
		{eMediaActionPlayDuration, 69, L"Video ( Play Intro for 01:09 )"},
		{eMediaActionPlayDuration, 754, L"Video ( Play Intro for 12:34 )"},
		{eMediaActionToggle, 0, L"Video ( Toggle Intro )"},
		{eMediaActionPause, 0, L"Video ( Pause Intro )"},
		{eMediaActionNone, 0, L"Video (  )"},
	};
	for (const Case& c : cases)
	{
		video.SetActionType(c.type);
		video.SetTime(c.time);
		EXPECT_EQ(video.GetDescription(), CVornicString(c.text));
	}
}

TEST_F(Actions, SceneStateSelectionSetters)
{
	CVornicActionSceneState state(CVornicString(L"Name"));
	state.SetSceneStateByIndex(3);
	EXPECT_TRUE(state.IsByIndex());
	EXPECT_EQ(state.GetSceneStateIndex(), 3);
	// Choosing by index leaves the name in place, so IsByIndex decides which of the two counts,
	// not whether the name is empty.
	EXPECT_EQ(state.GetSceneStateName(), CVornicString(L"Name"));
	state.SetSceneStateByName(CVornicString(L"Other"));
	EXPECT_FALSE(state.IsByIndex());
	// Choosing by name does drop the index, so the earlier 3 cannot be taken for a valid choice.
	EXPECT_EQ(state.GetSceneStateIndex(), -1);
	CVornicActionSceneState byIndex(2);
	EXPECT_TRUE(byIndex.IsByIndex());
	EXPECT_TRUE(byIndex.GetSceneStateName().IsEmpty());
}

TEST_F(Actions, SoundActionsStayRegisteredUnderTheirFileName)
{
	{
		CVornicActionSound source(CVornicString(L"bell.wav"));
		EXPECT_EQ(RegisteredSounds(L"bell.wav"), 1u);
		{
			// A copy registers itself as a second user of the file, and the end of this block
			// takes away just that one entry.
			CVornicActionSound copy(source);
			EXPECT_EQ(RegisteredSounds(L"bell.wav"), 2u);
		}
		EXPECT_EQ(RegisteredSounds(L"bell.wav"), 1u);
		// Renaming moves the registration: the old name must be gone, or the manager would go on
		// listing a file that no sound uses.
		source.SetFileName(CVornicString(L"gong.wav"));
		EXPECT_EQ(RegisteredSounds(L"bell.wav"), 0u);
		EXPECT_EQ(RegisteredSounds(L"gong.wav"), 1u);

		CVornicActionSound read;
		ASSERT_TRUE(RoundTrip(source, read));
		// The sound that was read registers under its new name next to the source.
		EXPECT_EQ(RegisteredSounds(L"gong.wav"), 2u);
		// A sound without a file name, as this one was before reading, must not leave an entry
		// under the empty name.
		EXPECT_EQ(RegisteredSounds(L""), 0u);
	}
	EXPECT_EQ(RegisteredSounds(L"gong.wav"), 0u);
}

TEST_F(Actions, SoundNamesLeavingTheSceneAreRefused)
{
	// The names climb out directly, start at the root, climb out after entering a folder
	// ("a/../../b.wav" ends one level above the start), or name a drive.
	for (const wchar_t* name : {L"../secret.wav", L"/etc/passwd", L"a/../../b.wav", L"C:\\x.wav"})
	{
		CVornicActionSound source{CVornicString(name)}, target;
		// A refused name does not fail the read: the sound arrives with an empty file name, and
		// the rest of a scene can still be loaded.
		ASSERT_TRUE(RoundTrip(source, target));
		EXPECT_TRUE(target.GetFileName().IsEmpty()) << CVornicString(name).toStdString();
	}
	CVornicActionSound web(CVornicString(L"https://host/a.mp3")), target;
	ASSERT_TRUE(RoundTrip(web, target));
	// A web address is no path into the file system and comes through unchanged.
	EXPECT_EQ(target.GetFileName(), CVornicString(L"https://host/a.mp3"));
}

TEST_F(Actions, DeeplyNestedMultiActionsAreRefusedOnRead)
{
	// Wraps one URL action in the given number of multi actions, so the depth counts the wrappers
	// and not the leaf.
	auto nested = [](int depth) {
		CVornicAction action = UrlAction(L"leaf");
		for (int i = 0; i < depth; ++i)
			action = MultiOf({action}, CVornicActionMultiAction::eTriggeringModeRunAll);
		return action;
	};
	// Written without structure descriptions: with them every nested record carries the
	// description of everything below it, so the record itself doubles with each level.
	const unsigned int version = 10238;
	// The limit itself is still accepted; one level more makes the whole read fail, not just the
	// innermost part.
	CVornicAction shallow = nested(CVornicActionMultiAction::kMaxReadDepth), readShallow;
	EXPECT_TRUE(RoundTrip(shallow, readShallow, version));
	EXPECT_FALSE(readShallow.IsNull());
	CVornicAction deep = nested(CVornicActionMultiAction::kMaxReadDepth + 1), readDeep;
	EXPECT_FALSE(RoundTrip(deep, readDeep, version));
	// Nothing of the outer levels is kept once the limit has been passed further down.
	EXPECT_TRUE(readDeep.IsNull());
}

TEST_F(Actions, StarterIsReplaceable)
{
	struct Counting : CVornicActionStarter
	{
		void StartAction(CVornicDataMembersManager*) override { ++started; }
		int started = 0;
	};
	CVornicActionStarter* own = CVornicActionStarter::getInstance();
	ASSERT_NE(own, nullptr);
	EXPECT_EQ(CVornicActionStarter::getInstance(), own);
	// The default starter has to cope with a null manager; the call passes if it returns.
	own->StartAction(nullptr);
	Counting counting;
	CVornicActionStarter::setInstance(&counting);
	CVornicActionStarter::getInstance()->StartAction(nullptr);
	EXPECT_EQ(counting.started, 1);
	// The counting starter lives on this stack frame, so the shared pointer must go back to the
	// default one before the test ends, or later users would call a destroyed object.
	CVornicActionStarter::setInstance(own);
}
