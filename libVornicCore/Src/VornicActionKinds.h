/*
 * Declares the kinds of action a scene can hold, each a small settings object on top of
 * CVornicBasicAction. Code fills in an action through its constructor or setters, and
 * ArchiveReadWrite then carries the same fields to or from an archive. Member defaults matter
 * beyond construction: a field that an older archive does not hold keeps the value it had before
 * the read. The classes hold settings and, for multi actions, the stepping position; carrying the
 * actions out is not done by the methods declared here.
 */
#pragma once

#include "VornicAction.h"
#include "VornicReferencedMediaManager.h"
#include "VornicString.h"
#include "VornicUUID.h"

#include <cstdint>
#include <vector>

// Commands of a video action; seek and play-for use the action's time.
enum enumMediaActionType : int
{
	// Archives store these numbers as plain integers, so changing one would change the meaning of
	// stored video actions. The fixed int type lets a variable hold numbers outside the list as
	// well.
	eMediaActionNone = 0,
	eMediaActionToggle = 1,
	eMediaActionPlay = 2,
	eMediaActionPause = 3,
	eMediaActionSeek = 4,
	eMediaActionPlayDuration = 5,
};

namespace Vornic
{

// Plays a frame range of the scene animation, or the whole animation.
class CVornicActionAnimationPlay : public CVornicBasicAction
{
public:
	CVornicActionAnimationPlay();
	CVornicActionAnimationPlay(bool fullAnimation, int fromFrame, int toFrame);
	CVornicActionAnimationPlay(const CVornicActionAnimationPlay& other);
	~CVornicActionAnimationPlay() override;
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	int GetAnimationFromFrame() const { return m_fromFrame; }
	int GetAnimationToFrame() const { return m_toFrame; }
	bool IsFullAnimation() const { return m_fullAnimation; }
	// Setting a frame does not turn the full-animation flag off. To play frames 10 to 50, set both
	// frames and also call SetFullAnimation(false); otherwise the frames are not even archived.
	void SetAnimationFromFrame(int frame) { m_fromFrame = frame; }
	void SetAnimationToFrame(int frame) { m_toFrame = frame; }
	void SetFullAnimation(bool full) { m_fullAnimation = full; }

private:
	int32_t m_fromFrame = 0;
	int32_t m_toFrame = 0;
	// True by default, so a new action read from an archive without this flag plays the whole
	// animation.
	bool m_fullAnimation = true;
};

// Stops the animation. It has no settings of its own, so its record is the common head alone.
class CVornicActionAnimationStop : public CVornicBasicAction
{
public:
	CVornicActionAnimationStop();
	CVornicActionAnimationStop(const CVornicActionAnimationStop& other);
	~CVornicActionAnimationStop() override;
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
};

// Carries the text of an annotation script; the methods here store it and hand it out without
// looking into it.
class CVornicActionAnnot3DScript : public CVornicBasicAction
{
public:
	CVornicActionAnnot3DScript();
	explicit CVornicActionAnnot3DScript(CVornicString script);
	CVornicActionAnnot3DScript(const CVornicActionAnnot3DScript& other);
	~CVornicActionAnnot3DScript() override;
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	CVornicString GetAnnot3DScript() const { return m_script; }
	void SetAnnot3DScript(CVornicString script) { m_script = script; }

private:
	CVornicString m_script;
};

// Refers to a camera by name, not by pointer or GUID, so renaming the camera leaves this action
// with the old name.
class CVornicActionApplyCamera : public CVornicBasicAction
{
public:
	CVornicActionApplyCamera();
	explicit CVornicActionApplyCamera(CVornicString cameraName);
	CVornicActionApplyCamera(const CVornicActionApplyCamera& other);
	~CVornicActionApplyCamera() override;
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	CVornicString GetCameraName() const { return m_cameraName; }
	void SetCameraName(CVornicString name) { m_cameraName = name; }

private:
	CVornicString m_cameraName;
};

// Holds the URL of a model to import. The field is archived from version 12305 on and is skipped
// for older archives.
class CVornicActionImportModel : public CVornicBasicAction
{
public:
	CVornicActionImportModel();
	CVornicActionImportModel(const CVornicActionImportModel& other);
	~CVornicActionImportModel() override;
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	CVornicString GetUrl() const { return m_url; }
	void SetUrl(const CVornicString& url) { m_url = url; }

private:
	CVornicString m_url;
};

// Holds the URL of a scene to load. It has the same shape and version gate as the import action
// but is a type of its own, so code can tell the two apart by type.
class CVornicActionLoadScene : public CVornicBasicAction
{
public:
	CVornicActionLoadScene();
	CVornicActionLoadScene(const CVornicActionLoadScene& other);
	~CVornicActionLoadScene() override;
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	CVornicString GetUrl() const { return m_url; }
	void SetUrl(const CVornicString& url) { m_url = url; }

private:
	CVornicString m_url;
};

// Title and text of a message to show. Both setters replace the whole string.
class CVornicActionMessageBox : public CVornicBasicAction
{
public:
	CVornicActionMessageBox();
	CVornicActionMessageBox(CVornicString title, CVornicString text);
	CVornicActionMessageBox(const CVornicActionMessageBox& other);
	~CVornicActionMessageBox() override;
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	CVornicString GetMessageTitle() const { return m_title; }
	CVornicString GetMessageText() const { return m_text; }
	void SetMessageTitle(CVornicString title) { m_title = title; }
	void SetMessageText(CVornicString text) { m_text = text; }

private:
	CVornicString m_title;
	CVornicString m_text;
};

// A list of child actions run together or one per run, by the triggering mode. The current
// index and increment factor are run state, never archived.
class CVornicActionMultiAction : public CVornicBasicAction
{
public:
	enum enumTriggeringMode : int
	{
		// These numbers are archived as integers too, so existing ones must keep their values and
		// a new mode needs a new number.
		eTriggeringModeNone = 0,
		eTriggeringModeRunAll = 1,
		eTriggeringModeSwing = 2,
		eTriggeringModeLoop = 3,
		eTriggeringModeRandom = 4,
	};

	// Multi actions nested deeper than this fail to read.
	static constexpr int kMaxReadDepth = 64;

	CVornicActionMultiAction();
	explicit CVornicActionMultiAction(enumTriggeringMode mode);
	CVornicActionMultiAction(const std::vector<CVornicAction>& actions, enumTriggeringMode mode);
	CVornicActionMultiAction(const CVornicActionMultiAction& other);
	~CVornicActionMultiAction() override;
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	// Overwrites the caller's vector; whatever it held before is dropped.
	void ListActions(std::vector<CVornicAction>& actions) const { actions = m_actions; }
	// Both restart the stepping: index 0, factor 1.
	void SetActionsList(std::vector<CVornicAction>& actions);
	void SetTriggeringMode(enumTriggeringMode mode);
	enumTriggeringMode TriggeringMode() const { return m_mode; }
	int CurrentActionIndex() const { return m_currentIndex; }
	int IncreamntFactor() const { return m_incrementFactor; }
	// Stored as given, with no test against the list size. Use this pair to move the stepping on;
	// SetActionsList and SetTriggeringMode would reset it.
	void SetCurrentActionIndex(int index) { m_currentIndex = index; }
	void SetIncreamntFactor(int factor) { m_incrementFactor = factor; }

private:
	std::vector<CVornicAction> m_actions;
	// Runtime position in m_actions; reading a record does not set it.
	int32_t m_currentIndex = 0;
	int32_t m_incrementFactor = 1;
	// An action made without a mode swings; the default is not eTriggeringModeNone.
	enumTriggeringMode m_mode = eTriggeringModeSwing;
};

// Names a sequence to play by name and by GUID. Archives before 11017 carry the name alone, so
// after reading one of those the GUID is still whatever the action had before.
class CVornicActionPlaySequence : public CVornicBasicAction
{
public:
	CVornicActionPlaySequence();
	CVornicActionPlaySequence(const CVornicActionPlaySequence& other);
	~CVornicActionPlaySequence() override;
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	CVornicString GetName() const { return m_name; }
	CVornicUUID GetGuid() const { return m_guid; }
	bool GetLooping() const { return m_looping; }
	bool GetSartActive() const { return m_startActive; }
	void SetName(CVornicString name) { m_name = name; }
	// Name and GUID are set independently; changing one does not update the other.
	void SetGuid(CVornicUUID guid) { m_guid = guid; }
	void SetLooping(bool looping) { m_looping = looping; }
	void SetStartActive(bool active) { m_startActive = active; }

private:
	CVornicUUID m_guid;
	CVornicString m_name;
	bool m_looping = false;
	// Archived from version 12004 on; a new action read from an older archive stays at false.
	bool m_startActive = false;
};

// Holds the key name of the attribute whose value is meant for a form text box. It stores the key,
// not the value.
class CVornicActionPrepopulateFormTextBox : public CVornicBasicAction
{
public:
	CVornicActionPrepopulateFormTextBox();
	explicit CVornicActionPrepopulateFormTextBox(CVornicString attributeKeyName);
	CVornicActionPrepopulateFormTextBox(const CVornicActionPrepopulateFormTextBox& other);
	~CVornicActionPrepopulateFormTextBox() override;
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	CVornicString GetAttributeKeyName() const { return m_attributeKeyName; }
	void SetAttributeKeyName(CVornicString name) { m_attributeKeyName = name; }

private:
	CVornicString m_attributeKeyName;
};

// Applies a scene state chosen by GUID, by index or by name.
class CVornicActionSceneState : public CVornicBasicAction
{
public:
	CVornicActionSceneState();
	explicit CVornicActionSceneState(int index);
	explicit CVornicActionSceneState(CVornicString name);
	CVornicActionSceneState(const CVornicActionSceneState& other);
	~CVornicActionSceneState() override;
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	bool IsByIndex() const { return m_byIndex; }
	int GetSceneStateIndex() const { return m_index; }
	CVornicString GetSceneStateName() const { return m_name; }
	// Neither by-index nor by-name selection clears the GUID, so it can still hold an earlier
	// choice.
	CVornicUUID GetGuid() const { return m_guid; }
	// By index; the name is kept.
	void SetSceneStateByIndex(int index);
	// By name; the index becomes -1.
	void SetSceneStateByName(CVornicString name);
	void SetGuid(CVornicUUID guid) { m_guid = guid; }

private:
	// A new action selects by index with index -1, which points at no state until one of the
	// setters is called.
	bool m_byIndex = true;
	CVornicUUID m_guid;
	int32_t m_index = -1;
	CVornicString m_name;
};

// Plays a sound file; registered with the referenced-media manager under its file name for as
// long as it lives, so that the file travels with the scene.
class CVornicActionSound : public CVornicBasicAction, public CVornicReferencedSoundFile
{
public:
	CVornicActionSound();
	explicit CVornicActionSound(CVornicString fileName);
	CVornicActionSound(const CVornicActionSound& other);
	CVornicActionSound(CVornicActionSound&& other);
	~CVornicActionSound() override;
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	bool GetLooping() const { return m_looping; }
	bool GetSartActive() const { return m_startActive; }
	void SetLooping(bool looping) { m_looping = looping; }
	void SetStartActive(bool active) { m_startActive = active; }

private:
	// The file name is not among these fields: it comes from a base class, and changing it goes
	// through SetFileName so that the registration can follow.
	bool m_looping = false;
	bool m_startActive = false;
};

// Opens a web page, given by URL or through a local HTML folder and startup file. The three
// strings are independent, and setting one does not clear the others.
class CVornicActionUrl : public CVornicBasicAction
{
public:
	CVornicActionUrl();
	explicit CVornicActionUrl(CVornicString url);
	CVornicActionUrl(const CVornicActionUrl& other);
	~CVornicActionUrl() override;
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	CVornicString GetUrl() const { return m_url; }
	CVornicString GetLocalHtmlPath() const { return m_localHtmlPath; }
	CVornicString GetStartupHtmlFile() const { return m_startupHtmlFile; }
	void SetUrl(CVornicString url) { m_url = url; }
	// The parameter is a non-const reference, so a temporary string cannot be passed, though the
	// argument is only read.
	void SetLocalHtmlPath(CVornicString& path) { m_localHtmlPath = path; }
	void SetStartupHtmlFile(const CVornicString& file) { m_startupHtmlFile = file; }

private:
	CVornicString m_url;
	CVornicString m_localHtmlPath;
	CVornicString m_startupHtmlFile;
};

// Sends a command to a video, identified by name and by the GUID of its material. The description
// uses the name, not the GUID.
class CVornicActionVideo : public CVornicBasicAction
{
public:
	CVornicActionVideo();
	CVornicActionVideo(const CVornicActionVideo& other);
	~CVornicActionVideo() override;
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	enumMediaActionType GetActionType() const { return m_actionType; }
	int GetTime() const { return m_time; }
	CVornicUUID GetMaterialGUID() const { return m_materialGuid; }
	CVornicString GetName() const { return m_name; }
	// "Video ( <command> <name> ... )", with the time as mm:ss where the command uses it.
	CVornicString GetDescription() const;
	// The time is cleared unless the command uses it (seek, play for).
	void SetActionType(enumMediaActionType type);
	// Call this after SetActionType: a time of 75 set first is lost if the command then becomes
	// eMediaActionPlay. The setter itself does not look at the command.
	void SetTime(int seconds) { m_time = seconds; }
	void SetMaterialGUID(CVornicUUID guid) { m_materialGuid = guid; }
	void SetName(CVornicString name) { m_name = name; }

private:
	enumMediaActionType m_actionType = eMediaActionNone;
	// In whole seconds; 0 for commands that take no time, as long as the command was set last.
	int32_t m_time = 0;
	CVornicUUID m_materialGuid;
	CVornicString m_name;
};

} // namespace Vornic
