#pragma once
// The background music: a music object whose children each carry an audio source with one track. The first
// music object of the run plays a random track and survives scene loads; a copy in a later scene removes
// itself. When the track ends, a random one follows (it may be the same).
#include "platform/component.hpp"
#include "platform/random.hpp"

namespace velmar {

class AudioSource;

class KeepMusicPlaying : public Component {
public:
    // The music object that lives on; missing until the first one is created (and if it is ever destroyed).
    static Ref<KeepMusicPlaying> created;

    // Starts a random track when the one of child `playingIndex` is not playing.
    void shuffelMusic(int playingIndex);

    void Reflect(FieldVisitor& v) override;
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

    // The child whose track plays now.
    int index = 0;

private:
    AudioSource* TrackOf(int child) const;
    // A random child that carries a track; -1 when none does.
    int PickTrack();

    // The music's own draws, so shuffling never shifts the game's random sequence.
    Random m_Random;
};

}  // namespace velmar
