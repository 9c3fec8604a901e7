/*
 * Stores and loads the actions a scene can carry, from playing an animation to running a list of
 * child actions, and keeps their settings consistent when they change. One ArchiveReadWrite per
 * kind serves both directions: the same calls read or write depending on the archive, so their
 * order is the stored format. Each starts with BeginRecord, which tests the kind's first version
 * and handles the base fields; later fields have version tests of their own. Multi actions recurse
 * into their children under a per-thread depth count, and sound actions keep their media-manager
 * registration in step with the file name.
 */
#include "VornicActionKinds.h"

#include "VornicArchiveBase.h"

#include <cstdio>
#include <string>

namespace Vornic
{

namespace
{

// The common head of every kind's record: below the gate, or when OnBegin declines, nothing
// is read or written and the call succeeds (answered through `done`).
bool BeginRecord(CVornicArchiveBase& archive, unsigned int gate, CVornicBasicAction& action, bool& done)
{
	// Callers test the return value first, since false means failure whatever done says, and then
	// done, which tells them to leave their own fields alone.
	done = true;
	if (archive.Version() < gate || !archive.OnBegin())
		return true;
	// The qualified name switches virtual dispatch off. A plain call would land in the kind's own
	// ArchiveReadWrite, which calls BeginRecord again, without end.
	if (!action.CVornicBasicAction::ArchiveReadWrite(archive))
		return false;
	done = false;
	return true;
}

bool ReadWriteUuid(CVornicArchiveBase& archive, CVornicUUID& uuid)
{
	return archive.ReadWrite(static_cast<CVornicArchivable&>(uuid));
}

// A media name from a scene may be a web address or a plain relative name; absolute names and
// names with a ".." component are refused.
bool IsAcceptedMediaName(const CVornicString& name)
{
	const std::wstring text = name.toStdWString();
	// With position 0, rfind can match only at the start, so this is a prefix test. It is
	// case-sensitive: a name with the scheme in capitals goes on to the relative-name test, as
	// does an empty name.
	if (text.rfind(L"http://", 0) == 0 || text.rfind(L"https://", 0) == 0)
		return true;
	return IsConfinedRelativeFileName(name);
}

// Depth of multi actions being read on this thread.
thread_local int t_multiReadDepth = 0;

// Counts one level of multi action for the life of a scope. The destructor runs on every return
// path, so a child that fails to read still leaves the count balanced; otherwise later reads on
// this thread would reach the limit too early.
struct DepthGuard
{
	DepthGuard() { ++t_multiReadDepth; }
	~DepthGuard() { --t_multiReadDepth; }
};

// The caller decides about the zero from the value: 7 with pad gives 07, 12 without it gives 12.
CVornicString TwoDigits(int value, bool pad)
{
	CVornicString text = CVornicString::FromInt(value);
	return pad ? CVornicString(L"0") + text : text;
}

} // namespace

// ---- animation play ----

CVornicActionAnimationPlay::CVornicActionAnimationPlay() = default;

CVornicActionAnimationPlay::CVornicActionAnimationPlay(bool fullAnimation, int fromFrame, int toFrame)
	: m_fromFrame(fromFrame)
	, m_toFrame(toFrame)
	, m_fullAnimation(fullAnimation)
{
}

CVornicActionAnimationPlay::CVornicActionAnimationPlay(const CVornicActionAnimationPlay& other) = default;
CVornicActionAnimationPlay::~CVornicActionAnimationPlay() = default;

bool CVornicActionAnimationPlay::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	bool done = false;
	if (!BeginRecord(archive, 10217, *this, done))
		return false;
	// Archives from 10217 to 10303 hold the base part alone. The flag and frames keep their
	// values, which for a default-constructed action means the whole animation.
	if (done || archive.Version() < 10304)
		return true;
	if (!archive.ReadWrite(m_fullAnimation))
		return false;
	// The flag has just been read or written, so both directions take the same branch. A full
	// animation stores no frames, and on reading the previous frame numbers stay in place.
	if (m_fullAnimation)
		return true;
	return archive.ReadWrite(m_fromFrame) && archive.ReadWrite(m_toFrame);
}

// ---- animation stop ----

CVornicActionAnimationStop::CVornicActionAnimationStop() = default;
CVornicActionAnimationStop::CVornicActionAnimationStop(const CVornicActionAnimationStop& other) = default;
CVornicActionAnimationStop::~CVornicActionAnimationStop() = default;

bool CVornicActionAnimationStop::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	bool done = false;
	return BeginRecord(archive, 10217, *this, done);
}

// ---- annotation script ----

CVornicActionAnnot3DScript::CVornicActionAnnot3DScript() = default;
CVornicActionAnnot3DScript::CVornicActionAnnot3DScript(CVornicString script)
	: m_script(script)
{
}
CVornicActionAnnot3DScript::CVornicActionAnnot3DScript(const CVornicActionAnnot3DScript& other) = default;
CVornicActionAnnot3DScript::~CVornicActionAnnot3DScript() = default;

bool CVornicActionAnnot3DScript::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	bool done = false;
	if (!BeginRecord(archive, 10217, *this, done))
		return false;
	// When done is true the record was skipped, which counts as success and leaves the script as
	// it was.
	return done || archive.ReadWrite(m_script);
}

// ---- apply camera ----

CVornicActionApplyCamera::CVornicActionApplyCamera() = default;
CVornicActionApplyCamera::CVornicActionApplyCamera(CVornicString cameraName)
	: m_cameraName(cameraName)
{
}
CVornicActionApplyCamera::CVornicActionApplyCamera(const CVornicActionApplyCamera& other) = default;
CVornicActionApplyCamera::~CVornicActionApplyCamera() = default;

bool CVornicActionApplyCamera::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	bool done = false;
	if (!BeginRecord(archive, 12202, *this, done))
		return false;
	// An archive of version 12201 fails the gate of 12202, so the camera name is left out and the
	// call still returns true.
	return done || archive.ReadWrite(m_cameraName);
}

// ---- import model, load scene ----

CVornicActionImportModel::CVornicActionImportModel() = default;
CVornicActionImportModel::CVornicActionImportModel(const CVornicActionImportModel& other) = default;
CVornicActionImportModel::~CVornicActionImportModel() = default;

bool CVornicActionImportModel::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	bool done = false;
	if (!BeginRecord(archive, 12305, *this, done))
		return false;
	return done || archive.ReadWrite(m_url);
}

CVornicActionLoadScene::CVornicActionLoadScene() = default;
CVornicActionLoadScene::CVornicActionLoadScene(const CVornicActionLoadScene& other) = default;
CVornicActionLoadScene::~CVornicActionLoadScene() = default;

bool CVornicActionLoadScene::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	bool done = false;
	if (!BeginRecord(archive, 12305, *this, done))
		return false;
	// Laid out like the import-model record: the common head, then the URL. Nothing written here
	// tells the two apart; that rests on the object's type.
	return done || archive.ReadWrite(m_url);
}

// ---- message box ----

CVornicActionMessageBox::CVornicActionMessageBox() = default;
CVornicActionMessageBox::CVornicActionMessageBox(CVornicString title, CVornicString text)
	: m_title(title)
	, m_text(text)
{
}
CVornicActionMessageBox::CVornicActionMessageBox(const CVornicActionMessageBox& other) = default;
CVornicActionMessageBox::~CVornicActionMessageBox() = default;

bool CVornicActionMessageBox::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	bool done = false;
	if (!BeginRecord(archive, 10217, *this, done))
		return false;
	// The title comes first, and a failure there stops the chain before the text is touched.
	return done || (archive.ReadWrite(m_title) && archive.ReadWrite(m_text));
}

// ---- multi action ----

CVornicActionMultiAction::CVornicActionMultiAction() = default;

CVornicActionMultiAction::CVornicActionMultiAction(enumTriggeringMode mode)
	: m_mode(mode)
{
}

CVornicActionMultiAction::CVornicActionMultiAction(const std::vector<CVornicAction>& actions, enumTriggeringMode mode)
	: m_actions(actions)
	, m_mode(mode)
{
}

// The current index and increment factor are copied too, so the copy goes on stepping from where
// the source stands.
CVornicActionMultiAction::CVornicActionMultiAction(const CVornicActionMultiAction& other) = default;
CVornicActionMultiAction::~CVornicActionMultiAction() = default;

// The caller's vector is only read. Stepping restarts because the old index may lie outside the
// new list, such as index 4 when the new list has two actions.
void CVornicActionMultiAction::SetActionsList(std::vector<CVornicAction>& actions)
{
	m_actions = actions;
	m_currentIndex = 0;
	m_incrementFactor = 1;
}

void CVornicActionMultiAction::SetTriggeringMode(enumTriggeringMode mode)
{
	m_mode = mode;
	m_currentIndex = 0;
	m_incrementFactor = 1;
}

bool CVornicActionMultiAction::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	bool done = false;
	if (!BeginRecord(archive, 10229, *this, done))
		return false;
	if (done)
		return true;
	// The test comes before the guard, so levels 1 to 64 are read and the 65th, which finds the
	// count at 64, is refused. This bounds the recursion through child records, and with it the
	// stack use. Writers skip the test.
	if (archive.IsReaderArchive() && t_multiReadDepth >= kMaxReadDepth)
	{
		std::fprintf(stderr, "Vornic actions: multi actions nested too deeply, read refused\n");
		return false;
	}
	DepthGuard depth;
	// The mode travels as an int through a local; on writing, the assignment below puts the same
	// value back.
	int mode = static_cast<int>(m_mode);
	if (!archive.ReadWrite(mode))
		return false;
	m_mode = static_cast<enumTriggeringMode>(mode);
	int count = static_cast<int>(m_actions.size());
	if (!archive.ReadWrite(count))
		return false;
	if (!archive.IsReaderArchive())
	{
		for (CVornicAction& action : m_actions)
			if (!action.ArchiveReadWrite(archive))
				return false;
		return true;
	}
	// Every child record takes at least one byte.
	if (count < 0 || static_cast<uint64_t>(count) > archive.RemainingBytes())
		return false;
	// The count was checked against the bytes left before this allocation: 2000000000 children
	// with 500 bytes to go fail above instead of claiming memory. Reading into a local list also
	// means that a failing child leaves m_actions unchanged.
	std::vector<CVornicAction> read(static_cast<size_t>(count));
	for (CVornicAction& action : read)
		if (!action.ArchiveReadWrite(archive))
			return false;
	// Replaces the list in one step once the children have been read; the previous ones go away
	// with the local vector. A count of 0 gives an empty list.
	m_actions.swap(read);
	return true;
}

// ---- play sequence ----

CVornicActionPlaySequence::CVornicActionPlaySequence() = default;
CVornicActionPlaySequence::CVornicActionPlaySequence(const CVornicActionPlaySequence& other) = default;
CVornicActionPlaySequence::~CVornicActionPlaySequence() = default;

bool CVornicActionPlaySequence::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	bool done = false;
	if (!BeginRecord(archive, 11009, *this, done))
		return false;
	if (done)
		return true;
	if (!archive.ReadWrite(m_name) || !archive.ReadWrite(m_looping))
		return false;
	// The GUID is stored from 11017 and the start flag from 12004. An archive of version 11500
	// therefore holds name, looping and GUID, and m_startActive keeps its value.
	if (archive.Version() >= 11017 && !ReadWriteUuid(archive, m_guid))
		return false;
	return archive.Version() < 12004 || archive.ReadWrite(m_startActive);
}

// ---- form text box ----

CVornicActionPrepopulateFormTextBox::CVornicActionPrepopulateFormTextBox() = default;
CVornicActionPrepopulateFormTextBox::CVornicActionPrepopulateFormTextBox(CVornicString attributeKeyName)
	: m_attributeKeyName(attributeKeyName)
{
}
CVornicActionPrepopulateFormTextBox::CVornicActionPrepopulateFormTextBox(const CVornicActionPrepopulateFormTextBox& other) = default;
CVornicActionPrepopulateFormTextBox::~CVornicActionPrepopulateFormTextBox() = default;

bool CVornicActionPrepopulateFormTextBox::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	bool done = false;
	if (!BeginRecord(archive, 11002, *this, done))
		return false;
	return done || archive.ReadWrite(m_attributeKeyName);
}

// ---- scene state ----

CVornicActionSceneState::CVornicActionSceneState() = default;

CVornicActionSceneState::CVornicActionSceneState(int index)
	: m_byIndex(true)
	, m_index(index)
{
}

CVornicActionSceneState::CVornicActionSceneState(CVornicString name)
	: m_byIndex(false)
	, m_index(-1)
	, m_name(name)
{
}

CVornicActionSceneState::CVornicActionSceneState(const CVornicActionSceneState& other) = default;
CVornicActionSceneState::~CVornicActionSceneState() = default;

void CVornicActionSceneState::SetSceneStateByIndex(int index)
{
	m_byIndex = true;
	m_index = index;
}

void CVornicActionSceneState::SetSceneStateByName(CVornicString name)
{
	m_byIndex = false;
	m_index = -1;
	m_name = name;
}

bool CVornicActionSceneState::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	bool done = false;
	if (!BeginRecord(archive, 10217, *this, done))
		return false;
	if (done)
		return true;
	// Index and name are both stored whichever is in use, so the layout does not depend on
	// m_byIndex.
	if (!archive.ReadWrite(m_byIndex) || !archive.ReadWrite(m_index) || !archive.ReadWrite(m_name))
		return false;
	return archive.Version() < 11017 || ReadWriteUuid(archive, m_guid);
}

// ---- sound ----

CVornicActionSound::CVornicActionSound()
{
	CVornicReferencedMediaManager::getInstance()->AddMediaFile(m_fileName, this);
}

CVornicActionSound::CVornicActionSound(CVornicString fileName)
{
	// Registers first, as the default constructor does, and then hands the name to SetFileName
	// like a later change of name.
	CVornicReferencedMediaManager::getInstance()->AddMediaFile(m_fileName, this);
	SetFileName(fileName);
}

// The media-file base's copy registers the new action under the source's name.
CVornicActionSound::CVornicActionSound(const CVornicActionSound& other)
	: CVornicBasicAction(other)
	, CVornicReferencedSoundFile(other)
	, m_looping(other.m_looping)
	, m_startActive(other.m_startActive)
{
}

// Copies instead of moving, so the source is left unchanged and keeps its file name.
CVornicActionSound::CVornicActionSound(CVornicActionSound&& other)
	: CVornicActionSound(static_cast<const CVornicActionSound&>(other))
{
}

CVornicActionSound::~CVornicActionSound() = default;

bool CVornicActionSound::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	bool done = false;
	if (!BeginRecord(archive, 11009, *this, done))
		return false;
	if (done)
		return true;
	CVornicReferencedMediaManager* manager = CVornicReferencedMediaManager::getInstance();
	// The entry is taken out under the old name before the archive can overwrite it, and put back
	// under the new name below. After the read, the old name would no longer be known here.
	manager->RemoveMediaFile(m_fileName, this);
	if (!archive.ReadWrite(m_fileName))
		return false;
	if (archive.IsReaderArchive() && !IsAcceptedMediaName(m_fileName))
	{
		std::fprintf(stderr, "Vornic actions: sound file name refused: %s\n", m_fileName.toStdString().c_str());
		// A refused name is emptied and the read goes on, because the fields behind it must still
		// be consumed to keep the archive in step. One refused name thus does not fail the record.
		m_fileName = CVornicString();
	}
	manager->AddMediaFile(m_fileName, this);
	if (!archive.ReadWrite(m_looping))
		return false;
	return archive.Version() < 12004 || archive.ReadWrite(m_startActive);
}

// ---- URL ----

CVornicActionUrl::CVornicActionUrl() = default;
CVornicActionUrl::CVornicActionUrl(CVornicString url)
	: m_url(url)
{
}
CVornicActionUrl::CVornicActionUrl(const CVornicActionUrl& other) = default;
CVornicActionUrl::~CVornicActionUrl() = default;

bool CVornicActionUrl::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	bool done = false;
	if (!BeginRecord(archive, 10217, *this, done))
		return false;
	if (done)
		return true;
	if (!archive.ReadWrite(m_url))
		return false;
	// An archive of version 10308 holds the URL and the local path but not the startup file, so
	// m_startupHtmlFile keeps its value.
	if (archive.Version() >= 10305 && !archive.ReadWrite(m_localHtmlPath))
		return false;
	return archive.Version() < 10311 || archive.ReadWrite(m_startupHtmlFile);
}

// ---- video ----

CVornicActionVideo::CVornicActionVideo() = default;
CVornicActionVideo::CVornicActionVideo(const CVornicActionVideo& other) = default;
CVornicActionVideo::~CVornicActionVideo() = default;

void CVornicActionVideo::SetActionType(enumMediaActionType type)
{
	m_actionType = type;
	// Changing between seek and play-for keeps the time. Any other command sets it to 0, and going
	// back to seek does not restore it.
	if (type != eMediaActionSeek && type != eMediaActionPlayDuration)
		m_time = 0;
}

CVornicString CVornicActionVideo::GetDescription() const
{
	// Minutes get a leading zero up to 599 seconds, the last value below ten minutes. 75 splits
	// into 1 and 15 and gives 01:15; 605 gives 10:05. Minutes never wrap into hours, so 6000 gives
	// 100:00.
	const CVornicString time = TwoDigits(m_time / 60, m_time <= 599) + CVornicString(L":") + TwoDigits(m_time % 60, m_time % 60 <= 9);
	CVornicString part;
	switch (m_actionType)
	{
	case eMediaActionToggle:
		part = CVornicString(L"( Toggle ") + m_name + CVornicString(L" )");
		break;
	case eMediaActionPlay:
		part = CVornicString(L"( Play ") + m_name + CVornicString(L" )");
		break;
	case eMediaActionPause:
		part = CVornicString(L"( Pause ") + m_name + CVornicString(L" )");
		break;
	case eMediaActionSeek:
		part = CVornicString(L"( Seek ") + m_name + CVornicString(L" to ") + time + CVornicString(L" )");
		break;
	case eMediaActionPlayDuration:
		part = CVornicString(L"( Play ") + m_name + CVornicString(L" for ") + time + CVornicString(L" )");
		break;
	// Takes eMediaActionNone and also numbers outside the enum, which a stored record can bring
	// in.
	default:
		part = CVornicString(L"(  )");
		break;
	}
	return CVornicString(L"Video ") + part;
}

bool CVornicActionVideo::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	bool done = false;
	if (!BeginRecord(archive, 12304, *this, done))
		return false;
	if (done)
		return true;
	int type = static_cast<int>(m_actionType);
	if (!archive.ReadWrite(type))
		return false;
	// Set directly and not through SetActionType, so the time is not cleared here; the stored time
	// that follows is taken as it is.
	m_actionType = static_cast<enumMediaActionType>(type);
	return archive.ReadWrite(m_time) && archive.ReadWrite(m_name) && ReadWriteUuid(archive, m_materialGuid);
}

} // namespace Vornic
