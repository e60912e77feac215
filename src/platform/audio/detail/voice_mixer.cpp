#include "platform/audio/detail/voice_mixer.h"

#include <algorithm>

void VoiceMixer::setPlayerVolume(int player, float volume)
{
    if (player >= 0 && player < SoundOutput::playerCount)
        m_voices[size_t(player)].volume = volume;
}

void VoiceMixer::schedule(int player, SoundOutput::Buffer buffer, bool looping)
{
    if (player < 0 || player >= SoundOutput::playerCount)
        return;
    Voice &voice = m_voices[size_t(player)];
    voice.buffer = std::move(buffer);
    voice.position = 0;
    voice.looping = looping;
}

void VoiceMixer::stop(int player)
{
    if (player >= 0 && player < SoundOutput::playerCount)
        m_voices[size_t(player)].buffer.reset();
}

void VoiceMixer::stopAll()
{
    for (Voice &voice : m_voices)
        voice.buffer.reset();
}

bool VoiceMixer::isSilent() const
{
    return std::ranges::none_of(
        m_voices, [](const Voice &voice) { return voice.buffer && voice.buffer->frameCount() > 0; });
}

void VoiceMixer::mix(float *out, qsizetype frameCount)
{
    std::fill(out, out + 2 * frameCount, 0.0f);
    bool audible = false;
    for (Voice &voice : m_voices) {
        if (!voice.buffer || voice.buffer->frameCount() == 0)
            continue;
        audible = true;
        const RenderedCue &cue = *voice.buffer;
        const float gain = voice.volume * m_masterVolume;
        qsizetype frame = 0;
        while (frame < frameCount && voice.buffer) {
            const qsizetype run = std::min(frameCount - frame, cue.frameCount() - voice.position);
            for (qsizetype i = 0; i < run; ++i) {
                out[2 * (frame + i)] += gain * cue.left[size_t(voice.position + i)];
                out[2 * (frame + i) + 1] += gain * cue.right[size_t(voice.position + i)];
            }
            frame += run;
            voice.position += run;
            if (voice.position >= cue.frameCount()) {
                voice.position = 0;
                if (!voice.looping)
                    voice.buffer.reset();
            }
        }
    }
    // Overlapping cues may add up past full scale; keep the device's input in range.
    for (qsizetype i = 0; i < 2 * frameCount; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    m_mixedFrames.fetch_add(frameCount, std::memory_order_relaxed);
    if (audible)
        m_audibleFrames.fetch_add(frameCount, std::memory_order_relaxed);
}
