#pragma once

#include "VornicActionKinds.h"
#include "VornicString.h"
#include "VornicUUID.h"

#include <map>
#include <vector>

namespace Vornic
{

class CVornicActionDataFinder;

// Placeholder names of a web-page template and the array texts that replace them.
using CVornicActionPlaceholders = std::map<CVornicString, CVornicString>;

// Every sub-finder: Handle sets index to -1, then answers the action seen as its kind (null for
// other kinds) and, when it records the action, the position of the new entry in its tables.
// ExportActionsData replaces the sub-finder's placeholders in a page template.

class CVornicActionDataFinderUrl
{
public:
	const CVornicActionUrl* Handle(const CVornicBasicAction* action, int& index);
	void ExportActionsData(CVornicString& text) const;
	void CollectPlaceholders(CVornicActionPlaceholders& out) const;

private:
	std::vector<CVornicString> m_urls;
};

class CVornicActionDataFinderSceneState
{
public:
	CVornicActionDataFinderSceneState(std::map<CVornicUUID, int>& byGuid, std::map<CVornicString, int>& byName);
	const CVornicActionSceneState* Handle(const CVornicBasicAction* action, int& index);
	void ExportActionsData(CVornicString& text) const;
	void CollectPlaceholders(CVornicActionPlaceholders& out) const;

private:
	std::vector<int> m_numbers;
	std::map<CVornicUUID, int>& m_byGuid;
	std::map<CVornicString, int>& m_byName;
};

class CVornicActionDataFinderMessageBox
{
public:
	const CVornicActionMessageBox* Handle(const CVornicBasicAction* action, int& index);
	void ExportActionsData(CVornicString& text) const;
	void CollectPlaceholders(CVornicActionPlaceholders& out) const;

private:
	std::vector<CVornicString> m_titles;
	std::vector<CVornicString> m_texts;
};

class CVornicActionDataFinderAnimationPlay
{
public:
	const CVornicActionAnimationPlay* Handle(const CVornicBasicAction* action, int& index);
	void ExportActionsData(CVornicString& text) const;
	void CollectPlaceholders(CVornicActionPlaceholders& out) const;

private:
	std::vector<int> m_from;
	std::vector<int> m_to;
	std::vector<bool> m_full;
};

class CVornicActionDataFinderAnimationStop
{
public:
	const CVornicActionAnimationStop* Handle(const CVornicBasicAction* action, int& index);
	void ExportActionsData(CVornicString& text) const;
	void CollectPlaceholders(CVornicActionPlaceholders& out) const;
};

class CVornicActionDataFinderAnnot3DScript
{
public:
	explicit CVornicActionDataFinderAnnot3DScript(std::vector<CVornicString>& scripts);
	const CVornicActionAnnot3DScript* Handle(const CVornicBasicAction* action, int& index);
	void ExportActionsData(CVornicString& text) const;
	void CollectPlaceholders(CVornicActionPlaceholders& out) const;

private:
	std::vector<int> m_positions;
	std::vector<CVornicString>& m_scripts;
};

class CVornicActionDataFinderMultiAction
{
public:
	explicit CVornicActionDataFinderMultiAction(CVornicActionDataFinder& top);
	const CVornicActionMultiAction* Handle(const CVornicBasicAction* action, int& index);
	void ExportActionsData(CVornicString& text) const;
	void CollectPlaceholders(CVornicActionPlaceholders& out) const;

private:
	std::vector<CVornicString> m_kinds;
	std::vector<CVornicString> m_indexes;
	std::vector<int> m_modes;
	CVornicActionDataFinder& m_top;
};

class CVornicActionDataFinderPrepopulateFormTextBox
{
public:
	const CVornicActionPrepopulateFormTextBox* Handle(const CVornicBasicAction* action, int& index);
	void ExportActionsData(CVornicString& text) const;
	void CollectPlaceholders(CVornicActionPlaceholders& out) const;

private:
	std::vector<CVornicString> m_keys;
};

class CVornicActionDataFinderSound
{
public:
	const CVornicActionSound* Handle(const CVornicBasicAction* action, int& index);
	void ExportActionsData(CVornicString& text) const;
	void CollectPlaceholders(CVornicActionPlaceholders& out) const;

	std::vector<CVornicString> GetSoundFileNames() const { return m_fileNames; }
	std::vector<bool> GetSoundLoops() const { return m_loops; }

private:
	std::vector<CVornicString> m_fileNames;
	std::vector<bool> m_loops;
};

class CVornicActionDataFinderPlaySequence
{
public:
	const CVornicActionPlaySequence* Handle(const CVornicBasicAction* action, int& index);
	void ExportActionsData(CVornicString& text) const;
	void CollectPlaceholders(CVornicActionPlaceholders& out) const;

	std::vector<CVornicString> GetSequenceNameArray() const { return m_names; }
	std::vector<CVornicUUID> GetSequenceGuidArray() const { return m_guids; }

private:
	std::vector<CVornicString> m_keys;
	std::vector<bool> m_loops;
	std::vector<CVornicString> m_names;
	std::vector<CVornicUUID> m_guids;
};

class CVornicActionDataFinderApplyCamera
{
public:
	const CVornicActionApplyCamera* Handle(const CVornicBasicAction* action, int& index);
	void ExportActionsData(CVornicString& text) const;
	void CollectPlaceholders(CVornicActionPlaceholders& out) const;

private:
	std::vector<CVornicString> m_names;
};

// Turns a list of actions into JavaScript data for a web page: a kind code and a per-kind table
// index for every action, and the per-kind tables written into a page template.
class CVornicActionDataFinder
{
public:
	// The maps and the script list are held by reference and must outlive the finder; the
	// script list receives the annotation scripts.
	CVornicActionDataFinder(std::map<CVornicUUID, int>& sceneStatesByGuid, std::map<CVornicString, int>& sceneStatesByName,
		std::vector<CVornicString>& scripts);
	~CVornicActionDataFinder();
	CVornicActionDataFinder(const CVornicActionDataFinder&) = delete;
	CVornicActionDataFinder& operator=(const CVornicActionDataFinder&) = delete;

	// Sets kinds and indexes to the array texts of the actions; the tables accumulate.
	void FindActionsData(std::vector<CVornicAction>& actions, CVornicString& kinds, CVornicString& indexes);
	// Replaces every placeholder of every table in the template, in one pass, so that text from
	// the tables is never taken for a placeholder.
	void ExportActionsData(CVornicString& text) const;

	// The sound and play-sequence tables, for packing the files and sequences the page uses.
	const CVornicActionDataFinderSound& SoundFinder() const { return *m_sound; }
	const CVornicActionDataFinderPlaySequence& PlaySequenceFinder() const { return *m_playSequence; }

	// Multi actions nested deeper than this are not recorded.
	static constexpr int kMaxNesting = 64;

private:
	friend class CVornicActionDataFinderMultiAction;
	int m_depth = 0;

	CVornicActionDataFinderUrl* m_url;
	CVornicActionDataFinderSceneState* m_sceneState;
	CVornicActionDataFinderMessageBox* m_messageBox;
	CVornicActionDataFinderAnimationPlay* m_animationPlay;
	CVornicActionDataFinderAnimationStop* m_animationStop;
	CVornicActionDataFinderAnnot3DScript* m_annot3DScript;
	CVornicActionDataFinderMultiAction* m_multiAction;
	CVornicActionDataFinderPrepopulateFormTextBox* m_formTextBox;
	CVornicActionDataFinderSound* m_sound;
	CVornicActionDataFinderPlaySequence* m_playSequence;
	CVornicActionDataFinderApplyCamera* m_camera;
};

} // namespace Vornic
