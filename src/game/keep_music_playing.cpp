/*
 * Keeps one music object alive across scenes and starts another track whenever the current one is
 * not playing. OnCreate either destroys a duplicate, or plays a first track, makes the object
 * persistent and claims created; OnFrame then checks the track through shuffelMusic.
 */
#include "game/keep_music_playing.hpp"

#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/class_wide.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

Ref<KeepMusicPlaying> KeepMusicPlaying::created;
VELMAR_CLASS_WIDE_FIELD(KeepMusicPlaying::created);

void KeepMusicPlaying::Reflect(FieldVisitor& v) { v.Field("index", index); }

void KeepMusicPlaying::OnCreate() {
    if (KeepMusicPlaying* first = created.Get(); first && first != this) {
        // A duplicate leaves before drawing a seed, so loading a scene with another music object
        // does not advance the engine's random sequence.
        GetSceneObject().Destroy();
        return;
    }
    Log::Info(": feteeet");
    m_Random.Seed(GetEngine().GetRandom().NextU64());
    const int pick = PickTrack();
    if (pick >= 0) {
        index = pick;
        TrackOf(index)->Play();
    }
    // Only root objects move into the next scene: a music object placed inside a level's skeleton leaves it.
    GetSceneObject().SetParent(nullptr);
    GetSceneObject().SetPersistent(true);
    created = this;
}

void KeepMusicPlaying::OnFrame() { shuffelMusic(index); }

void KeepMusicPlaying::OnDestroy() {
    // A duplicate's destruction must leave the surviving object's reference alone.
    if (created == this) created.Reset();
}

void KeepMusicPlaying::shuffelMusic(int playingIndex) {
    if (AudioSource* playing = TrackOf(playingIndex); playing && playing->IsPlaying()) return;
    const int pick = PickTrack();
    if (pick < 0) return;
    index = pick;
    TrackOf(index)->Play();
}

AudioSource* KeepMusicPlaying::TrackOf(int child) const {
    SceneObject* holder = GetSceneObject().GetChild(child);
    return holder ? holder->GetComponent<AudioSource>() : nullptr;
}

int KeepMusicPlaying::PickTrack() {
    std::vector<int> tracks;
    for (int i = 0; i < GetSceneObject().GetChildCount(); ++i)
        if (TrackOf(i)) tracks.push_back(i);
    if (tracks.empty()) return -1;
    // The draw picks a position in the list, not a child: with sources on children 0 and 2, a draw
    // of 1 gives child 2.
    return tracks[static_cast<size_t>(m_Random.Range(0, static_cast<int>(tracks.size())))];
}

VELMAR_REGISTER_COMPONENT(KeepMusicPlaying);

}  // namespace velmar
