#!/usr/bin/python3
"""The program's translations: every text of the sources translated, and in use.

Usage: test_translations.py --lupdate PATH --sources DIR --program PATH TS-FILE...

- Each .ts file has a finished translation for every text, keeping the text's %1 markers,
  its access key (one & or none, as the text has) and the blanks and line ends at its ends.
- lupdate run over the sources into a copy of each .ts finds no text without a translation
  (a new or changed tr() text) and none the sources no longer have: the target
  update_translations has been run, and every new text translated, in the same change.
- The built program's --help and its refusal of a bad query come in German for a German
  user, and in English when LC_ALL=C says so, whatever LANGUAGE says.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

OPTIONS = None
PLACE_MARKER = re.compile(r'%(\d+)')
ACCESS_KEY = re.compile(r'&(?![&\s])')


def messages(ts_file):
    """(context, source, translation element) of every message of a .ts file."""
    root = ElementTree.parse(ts_file).getroot()
    for context in root.iter('context'):
        name = context.findtext('name')
        for message in context.iter('message'):
            yield name, message.findtext('source') or '', message.find('translation')


def translated_texts(translation):
    """The translation's text, or each of its plural forms."""
    forms = translation.findall('numerusform')
    return [form.text or '' for form in forms] if forms else [translation.text or '']


def access_keys(text):
    return len(ACCESS_KEY.findall(text.replace('&&', '')))


def edges(text):
    """The blanks and line ends a text starts and ends with."""
    return (text[:len(text) - len(text.lstrip())], text[len(text.rstrip()):])


def faults_of(context, source, translation):
    """What is wrong with one message's translation, as sentences."""
    where = f'{context}: "{source}"'
    kind = translation.get('type')
    if kind == 'unfinished':
        return [f'{where} has no finished translation']
    if kind in ('vanished', 'obsolete'):
        return [f'{where} is no longer in the sources (build the target update_translations)']
    faults = []
    for text in translated_texts(translation):
        if not text:
            faults.append(f'{where} is translated as nothing')
            continue
        if sorted(set(PLACE_MARKER.findall(text))) != sorted(set(PLACE_MARKER.findall(source))):
            faults.append(f'{where}: "{text}" does not keep its % markers')
        if access_keys(text) != access_keys(source):
            faults.append(f'{where}: "{text}" has {access_keys(text)} access keys, '
                          f'the text {access_keys(source)}')
        if edges(text) != edges(source):
            faults.append(f'{where}: "{text}" does not start and end as the text does')
    return faults


def translation_of(ts_file, context, source):
    for name, text, translation in messages(ts_file):
        if (name, text) == (context, source):
            return translated_texts(translation)[0]
    raise AssertionError(f'{ts_file} has no "{source}" in {context}')


def program_output(arguments, **variables):
    """Runs the program with only these locale variables set; (status, stdout, stderr)."""
    environment = {key: value for key, value in os.environ.items()
                   if not key.startswith('LC_') and key not in ('LANG', 'LANGUAGE')}
    environment.update(variables)
    # No display is needed for these answers, and none may be used.
    environment.pop('DISPLAY', None)
    environment.pop('WAYLAND_DISPLAY', None)
    result = subprocess.run([OPTIONS.program, *arguments], env=environment, capture_output=True,
                            timeout=60)
    return result.returncode, result.stdout.decode('utf-8'), result.stderr.decode('utf-8')


class TranslationSources(unittest.TestCase):

    def test_every_text_has_a_finished_translation(self):
        for ts_file in OPTIONS.ts_files:
            with self.subTest(ts_file=os.path.basename(ts_file)):
                faults = [fault for message in messages(ts_file) for fault in faults_of(*message)]
                self.assertTrue(list(messages(ts_file)), f'{ts_file} holds no texts')
                if faults:
                    self.fail('\n' + '\n'.join(faults))

    def test_sources_hold_no_text_the_translations_lack(self):
        folder = tempfile.mkdtemp(prefix='fw-lupdate-')
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        for ts_file in OPTIONS.ts_files:
            with self.subTest(ts_file=os.path.basename(ts_file)):
                copy = os.path.join(folder, os.path.basename(ts_file))
                shutil.copyfile(ts_file, copy)
                result = subprocess.run(
                    [OPTIONS.lupdate, '-silent', '-locations', 'none', OPTIONS.sources,
                     '-I', OPTIONS.sources, '-ts', copy], capture_output=True, text=True,
                    timeout=120)
                self.assertEqual(result.returncode, 0, result.stderr)
                faults = [f'{context}: "{source}"'
                          for context, source, translation in messages(copy)
                          if translation.get('type') in ('unfinished', 'vanished', 'obsolete')]
                if faults:
                    self.fail('lupdate finds texts without a translation, or '
                                 f'translations of texts no longer there, in {ts_file}:\n'
                                 + '\n'.join(faults)
                              + '\nBuild the target update_translations and translate.')


class GermanHelp(unittest.TestCase):

    def setUp(self):
        self.german = next(path for path in OPTIONS.ts_files if path.endswith('_de.ts'))

    def test_help_is_german_with_qts_own_lines(self):
        status, output, _ = program_output(['--help'], LANGUAGE='de', LANG='de_DE.UTF-8')
        self.assertEqual(status, 0)
        description = translation_of(
            self.german, 'CommandLine',
            'Finger users on other hosts, and answer on port 79 when you are fingered.\n'
            'A second start hands its QUERY to the window that already runs.')
        self.assertIn(description, output)
        # The usage line and the options come from Qt's own German translation.
        self.assertIn('[Optionen] [QUERY]', output)
        self.assertIn('Optionen:', output)
        self.assertNotIn('Displays', output)

    def test_refusal_is_german(self):
        status, output, error = program_output(['bob@'], LANGUAGE='de', LANG='de_DE.UTF-8')
        self.assertEqual((status, output), (2, ''))
        reason = translation_of(self.german, 'FingerRequest', '"%1" names no host')
        self.assertIn(reason.replace('%1', 'bob@'), error)

    def test_c_locale_keeps_english_whatever_language_says(self):
        for variables in ({'LANGUAGE': 'de', 'LC_ALL': 'C.UTF-8'},
                          {'LANGUAGE': 'de', 'LANG': 'C.UTF-8'},
                          {'LANGUAGE': 'de'}):
            with self.subTest(**variables):
                status, output, _ = program_output(['--help'], **variables)
                self.assertEqual(status, 0)
                self.assertIn('Options:', output)
                self.assertIn('Finger users on other hosts', output)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--lupdate', required=True)
    parser.add_argument('--sources', required=True, help='the folder of the program\'s sources')
    parser.add_argument('--program', required=True, help='the finger-wumble binary')
    parser.add_argument('ts_files', nargs='+', metavar='TS-FILE')
    OPTIONS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == '__main__':
    main()
